/*
 * Turns a typed recipe into a ColourRecipe and maps the 16 colour numbers to names and RGB values.
 * parseColourRecipe takes the lower-cased words from words() and strips them from the end, first
 * the background, then the direction, until only colours are left for colourOf. One word that fits
 * nowhere fails the whole recipe.
 */
#include "paint/colour_recipe.hpp"

#include <array>
#include <cctype>

namespace mql::paint {

namespace {

// Indexed by the low three bits of a colour number, so the order must match both halves of
// kPalette; numbers from 8 up put "bright" in front.
constexpr std::array<const char*, 8> kNames = {"black", "red",     "green", "yellow",
                                               "blue",  "magenta", "cyan",  "white"};

// The VGA text palette, in ANSI order: what the PC screen shows for each name.
constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0xAA, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA},
    {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0xFF, 0x55, 0x55},
    {0x55, 0xFF, 0x55},
    {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) out.push_back(std::move(word));
            word.clear();
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    // "bright red" is one colour.
    std::vector<std::string> joined;
    for (size_t i = 0; i < out.size(); ++i) {
        // A "bright" that comes last has nothing to join and stays as it is, which colourOf then
        // rejects.
        if (out[i] == "bright" && i + 1 < out.size()) {
            joined.push_back("bright" + out[i + 1]);
            ++i;
        } else {
            joined.push_back(out[i]);
        }
    }
    return joined;
}

// Lower case is enough: words() has already folded the input.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<Colour> colourOf(const std::string& word) {
    if (word.size() == 7 && word[0] == '#') {
        int v[6];
        for (int i = 0; i < 6; ++i)
            if ((v[i] = hexDigit(word[static_cast<size_t>(i) + 1])) < 0) return std::nullopt;
        // Two digits make a byte: "#ff8000" gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0.
        return Colour{{static_cast<uint8_t>(v[0] * 16 + v[1]),
                       static_cast<uint8_t>(v[2] * 16 + v[3]),
                       static_cast<uint8_t>(v[4] * 16 + v[5])},
                      -1};
    }
    for (int i = 0; i < 16; ++i)
        if (word == colourName(i)) return Colour{kPalette[static_cast<size_t>(i)], i};
    return std::nullopt;
}

} // namespace

Rgb namedRgb(int named) {
    return kPalette[static_cast<size_t>(named & 15)];
}

std::string colourName(int named) {
    const std::string base = kNames[static_cast<size_t>(named & 7)];
    return named >= 8 ? "bright" + base : base;
}

std::optional<ColourRecipe> parseColourRecipe(std::string_view text) {
    std::vector<std::string> w = words(text);
    ColourRecipe recipe;
    // "on <colour>" ends the recipe; "on" alone is "none on ...".
    if (w.size() >= 2 && w[w.size() - 2] == "on") {
        auto background = colourOf(w.back());
        if (!background) return std::nullopt;
        recipe.background = background;
        w.resize(w.size() - 2);
        // Only a background was given, as in "on blue": the kind stays None.
        if (w.empty()) return recipe;
    }
    if (w.empty()) return recipe;
    if (w.size() == 1) {
        if (w[0] == "none") return recipe;
        if (w[0] == "rainbow" || w[0] == "metal") {
            recipe.kind = w[0] == "rainbow" ? ColourRecipe::Rainbow : ColourRecipe::Metal;
            return recipe;
        }
    }
    if (const std::string& last = w.back(); last == "h" || last == "v" || last == "d") {
        // Copied before pop_back destroys the string that `last` refers to.
        recipe.direction = last[0];
        w.pop_back();
        // A direction needs a gradient, so "red h" is an error and not a solid red.
        if (w.size() < 2) return std::nullopt;
    }
    if (w.size() > 4) return std::nullopt;
    for (const std::string& word : w) {
        auto colour = colourOf(word);
        if (!colour) return std::nullopt;
        recipe.stops.push_back(*colour);
    }
    recipe.kind = recipe.stops.size() == 1 ? ColourRecipe::Solid : ColourRecipe::Gradient;
    return recipe;
}

} // namespace mql::paint
