/*
 * Turns facts about each font into the list of catalogue indices to show, and moves a highlight
 * through that list. Two kinds of number must not be mixed: a font is an index into the catalogue,
 * a place is a position in the shown list. The list is built in rising catalogue order, and the
 * search that finds a font's place again relies on it. No state is kept between calls.
 */
#include "fonts/font_filters.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "pc/keyboard.hpp"

namespace mql {

FontFilter nextFilter(FontFilter filter) {
    switch (filter) {
    case FontFilter::AllFonts: return FontFilter::EveryCharacter;
    case FontFilter::EveryCharacter: return FontFilter::Fits;
    case FontFilter::Fits: return FontFilter::EveryCharacterFits;
    default: return FontFilter::AllFonts;
    }
}

bool filterNeedsWidths(FontFilter filter) {
    return filter == FontFilter::Fits || filter == FontFilter::EveryCharacterFits;
}

std::string filterName(FontFilter filter, const std::string& width) {
    switch (filter) {
    case FontFilter::AllFonts: return "all fonts";
    case FontFilter::EveryCharacter: return "every character";
    case FontFilter::Fits: return "fits " + width;
    default: return "every character, fits " + width;
    }
}

namespace {

// An index outside the vector counts as a fact that does not hold, so missing facts hide a font
// under a filter.
bool factHolds(const std::vector<bool>& fact, int font) {
    return font >= 0 && static_cast<size_t>(font) < fact.size() && fact[static_cast<size_t>(font)];
}

} // namespace

std::vector<int> shownFonts(const FontFacts& facts, int fontCount, FontFilter filter,
                            bool hideDuplicates) {
    const bool needCharacters =
        filter == FontFilter::EveryCharacter || filter == FontFilter::EveryCharacterFits;
    const bool needFit = filterNeedsWidths(filter);
    std::vector<int> shown;
    std::unordered_set<std::string> drawn;
    for (int font = 0; font < fontCount; ++font) {
        if (needCharacters && !factHolds(facts.everyCharacter, font)) continue;
        if (needFit && !factHolds(facts.fits, font)) continue;
        if (hideDuplicates && static_cast<size_t>(font) < facts.drawKey.size()) {
            const std::string& key = facts.drawKey[static_cast<size_t>(font)];
            // Only fonts past the filters record their key: if fonts 0 and 1 share one and 0 fails
            // the filter, 1 is still shown.
            if (!key.empty() && !drawn.insert(key).second) continue;
        }
        shown.push_back(font);
    }
    return shown;
}

int placeInList(const std::vector<int>& shown, int font) {
    if (shown.empty()) return 0;
    // Binary search, so the list must be ascending. With {2, 5, 9}, font 5 gives place 1, font 6
    // gives 2, and font 12 falls back to 2.
    auto at = std::lower_bound(shown.begin(), shown.end(), font);
    if (at == shown.end()) return static_cast<int>(shown.size()) - 1;
    return static_cast<int>(at - shown.begin());
}

int moveInList(const std::vector<int>& shown, const std::vector<std::string>& names, int place,
               int key) {
    namespace keys = pc::keys;
    if (key == keys::Up) place -= 1;
    if (key == keys::Down) place += 1;
    if (key == keys::PgUp) place -= 10;
    if (key == keys::PgDn) place += 10;
    if ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z')) {
        const char wanted = static_cast<char>(std::tolower(key));
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto font = static_cast<size_t>(shown[i]);
            if (font < names.size() && !names[font].empty() &&
                std::tolower(static_cast<unsigned char>(names[font][0])) == wanted) {
                place = static_cast<int>(i);
                break;
            }
        }
    }
    // The inner max keeps the upper bound at 0 for an empty list, since clamp needs its bounds in
    // order. PgUp from place 3 gives -7, hence 0.
    return std::clamp(place, 0, std::max(static_cast<int>(shown.size()) - 1, 0));
}

} // namespace mql
