/*
 * Gives each display column of a FIGure its foreground and background under a recipe. paintRows
 * splits the rows into glyphs, gathers the bounding box of the non-blank ones, and only then asks
 * foreground for colours, because stripes and gradients are measured from that box. No state is
 * kept between calls. nearest16 and nearest256 reduce an exact colour for outputs with a fixed
 * palette.
 */
#include "paint/figure_paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "pc/code_page.hpp"

namespace mql::paint {

namespace {

// Bright, so each stripe reads on the blue window and on a dark terminal.
constexpr std::array<int, 6> kRainbow = {9, 11, 10, 14, 12, 13};
constexpr std::array<int, 4> kMetal = {15, 7, 14, 6};

// Edges are inclusive, so a single cell has right == left and a span of 0.
struct Box {
    int left = 0, right = -1, top = 0, bottom = -1;
    bool empty() const { return right < left; }
};

// Keeps the palette index beside its RGB value, so named16 returns it without a search.
Colour named(int n) {
    return Colour{namedRgb(n), n};
}

uint8_t mix(uint8_t a, uint8_t b, double f) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * f));
}

// Needs at least two stops, since size() - 2 is unsigned. With three stops, t = 0.75 becomes
// position 1.5, halfway between stops 1 and 2. At t = 1 the cap on i picks the last pair with f =
// 1, which gives the final stop without reading past it.
Colour gradientAt(const std::vector<Colour>& stops, double t) {
    const double at = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    const size_t i = std::min(static_cast<size_t>(at), stops.size() - 2);
    const double f = at - static_cast<double>(i);
    const Rgb a = stops[i].rgb, b = stops[i + 1].rgb;
    return Colour{{mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f)}, -1};
}

// A figure one column or one row across has span 0 and takes the first stop instead of dividing by
// zero.
double share(int offset, int span) {
    return span > 0 ? static_cast<double>(offset) / span : 0.0;
}

// The offsets are never negative for a non-blank glyph, as the box includes its column and row;
// the size_t casts rely on that.
std::optional<Colour> foreground(const ColourRecipe& r, const Box& box, int row, int col) {
    const int dx = col - box.left, dy = row - box.top;
    const int w = box.right - box.left, h = box.bottom - box.top;
    switch (r.kind) {
    case ColourRecipe::None: return std::nullopt;
    case ColourRecipe::Solid: return r.stops[0];
    case ColourRecipe::Rainbow:
        return named(kRainbow[static_cast<size_t>(dx + dy) % kRainbow.size()]);
    // Halving dx makes each band two columns wide: dx = 4, dy = 1 gives index 3, colour 6.
    case ColourRecipe::Metal:
        return named(kMetal[static_cast<size_t>(dx / 2 + dy) % kMetal.size()]);
    case ColourRecipe::Gradient:
        switch (r.direction) {
        case 'v': return gradientAt(r.stops, share(dy, h));
        case 'd': return gradientAt(r.stops, share(dx + dy, w + h));
        default: return gradientAt(r.stops, share(dx, w));
        }
    }
    return std::nullopt;
}

int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

} // namespace

int displayWidth(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
        (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x200B && cp <= 0x200F) ||
        (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
        (cp >= 0xFE20 && cp <= 0xFE2F))
        return 0;
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
        (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
        (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
        (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
        (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
        (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
        (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD))
        return 2;
    return 1;
}

// A running sum of widths places each glyph, so a combining mark gets the column after its letter
// and shares it with the next glyph.
std::vector<Glyph> splitRow(std::string_view row) {
    std::vector<Glyph> out;
    int column = 0;
    for (size_t i = 0; i < row.size();) {
        pc::Utf8Char u = pc::decodeUtf8(row.substr(i));
        Glyph g;
        g.offset = i;
        if (u.status == pc::Utf8Char::Whole) {
            g.length = u.length;
            g.width = displayWidth(u.cp);
            // A combining mark is part of the letter before it, not a blank.
            g.blank = u.cp < 0x20 || (u.cp >= 0x7F && u.cp < 0xA0) || u.cp == ' ' || u.cp == 0x3000;
        } else {
            // Advancing a single byte, whatever length the decoder reports, gives each undecodable
            // byte its own column.
            g.length = 1;
            g.width = 1;
            g.blank = false;
        }
        if (row[i] == '\t') g.width = 1;
        g.column = column;
        column += g.width;
        i += g.length;
        out.push_back(g);
    }
    return out;
}

std::vector<std::string> figureRows(std::string_view text) {
    std::vector<std::string> rows;
    size_t start = 0;
    // A final line feed opens no extra row, but an empty line inside the text counts as one.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        rows.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

PaintedFigure paintRows(const ColourRecipe& recipe, std::vector<std::string> rows) {
    PaintedFigure f;
    f.rows = std::move(rows);
    Box box{1 << 30, -1, 1 << 30, -1};
    for (size_t r = 0; r < f.rows.size(); ++r) {
        f.glyphs.push_back(splitRow(f.rows[r]));
        int width = 0;
        for (const Glyph& g : f.glyphs.back()) {
            // Taken before the blank test: trailing blanks widen the row and its cells but not the
            // box.
            width = g.column + g.width;
            if (g.blank) continue;
            box.left = std::min(box.left, g.column);
            box.right = std::max(box.right, g.column + g.width - 1);
            box.top = std::min(box.top, static_cast<int>(r));
            box.bottom = std::max(box.bottom, static_cast<int>(r));
        }
        f.columns = std::max(f.columns, width);
        f.cells.emplace_back(static_cast<size_t>(width));
    }
    for (size_t r = 0; r < f.rows.size(); ++r) {
        for (const Glyph& g : f.glyphs[r]) {
            CellPaint paint;
            paint.bg = recipe.background;
            if (!g.blank && !box.empty())
                paint.fg = foreground(recipe, box, static_cast<int>(r), g.column);
            // A wide glyph paints both its cells with the colour of its first column; a combining
            // mark has no cell to write.
            for (int c = 0; c < g.width; ++c)
                f.cells[r][static_cast<size_t>(g.column + c)] = paint;
        }
    }
    return f;
}

// On a tie the lower index stays.
int nearest16(Rgb rgb) {
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (distance(rgb, namedRgb(i)) < distance(rgb, namedRgb(best))) best = i;
    return best;
}

// Compares the best cube entry with the best grey; a tie keeps the cube. Indices 0 to 15 are never
// returned, as terminals let users redefine them.
int nearest256(Rgb rgb) {
    // xterm's cube: levels 0, 95, 135, 175, 215, 255; then 24 greys from 8 by 10.
    constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [&](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(v - kLevels[i]) < std::abs(v - kLevels[best])) best = i;
        return best;
    };
    const int r = level(rgb.r), g = level(rgb.g), b = level(rgb.b);
    const int cube = 16 + 36 * r + 6 * g + b;
    const Rgb cubeRgb{static_cast<uint8_t>(kLevels[r]), static_cast<uint8_t>(kLevels[g]),
                      static_cast<uint8_t>(kLevels[b])};
    // Subtracting 3 before dividing rounds to the nearest step: an average of 128 gives 12, level
    // 128, index 244.
    const int grey = std::clamp(((rgb.r + rgb.g + rgb.b) / 3 - 3) / 10, 0, 23);
    const uint8_t greyLevel = static_cast<uint8_t>(8 + 10 * grey);
    return distance(rgb, {greyLevel, greyLevel, greyLevel}) < distance(rgb, cubeRgb) ? 232 + grey
                                                                                     : cube;
}

std::string hexOf(Rgb rgb) {
    static const char* digits = "0123456789abcdef";
    std::string out = "#";
    for (uint8_t v : {rgb.r, rgb.g, rgb.b}) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

} // namespace mql::paint
