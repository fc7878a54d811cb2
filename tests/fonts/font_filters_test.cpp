// The chooser's shown list: which fonts a filter and the duplicate switch
// leave, where the keys move on it, and the catalogue index Enter gives.
#include "fonts/font_filters.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keyboard.hpp"

namespace {

using namespace mql;
namespace keys = mql::pc::keys;

// Eight fonts: which have every character, which fit, and how they draw.
//               0      1      2      3      4      5      6      7
const std::vector<std::string> kNames = {"avatar", "banner",  "big",   "block",
                                         "bubble", "smblock", "small", "standard"};
FontFacts facts() {
    FontFacts f;
    f.everyCharacter = {true, false, true, true, false, true, true, true};
    f.fits = {true, true, false, false, true, true, true, false};
    // block and smblock draw the same, and so do small and standard; bubble's
    // drawing is not known, so it is never taken for a duplicate.
    f.drawKey = {"a", "b", "c", "d", "", "d", "s", "s"};
    return f;
}

TEST(FontFilters, ShownListKeysAndEnter) {
    struct Case {
        FontFilter filter;
        bool hideDuplicates;
        int fontIndex; // highlighted when the list changed
        std::vector<int> keys;
        std::vector<int> shown;
        int entered; // the catalogue index Enter gives
    };
    const std::vector<Case> cases = {
        {FontFilter::AllFonts, false, 3, {}, {0, 1, 2, 3, 4, 5, 6, 7}, 3},
        {FontFilter::AllFonts, false, 3, {keys::Down, keys::Down}, {0, 1, 2, 3, 4, 5, 6, 7}, 5},
        // The highlight hidden: the next shown font, or the last when none follows.
        {FontFilter::EveryCharacter, false, 1, {}, {0, 2, 3, 5, 6, 7}, 2},
        {FontFilter::Fits, false, 7, {}, {0, 1, 4, 5, 6}, 6},
        {FontFilter::EveryCharacterFits, false, 2, {}, {0, 5, 6}, 5},
        {FontFilter::EveryCharacterFits, false, 0, {keys::Down}, {0, 5, 6}, 5},
        {FontFilter::EveryCharacterFits, false, 0, {keys::PgDn}, {0, 5, 6}, 6},
        {FontFilter::EveryCharacterFits, false, 6, {keys::PgUp, keys::Up}, {0, 5, 6}, 0},
        // A later duplicate goes; the first of its drawing stays.
        {FontFilter::AllFonts, true, 0, {}, {0, 1, 2, 3, 4, 6}, 0},
        {FontFilter::AllFonts, true, 5, {}, {0, 1, 2, 3, 4, 6}, 6},
        {FontFilter::AllFonts, true, 7, {}, {0, 1, 2, 3, 4, 6}, 6},
        {FontFilter::EveryCharacter, true, 0, {keys::PgDn}, {0, 2, 3, 6}, 6},
        // Duplicates among the shown fonts only: smblock stays when block is filtered out.
        {FontFilter::Fits, true, 0, {keys::End}, {0, 1, 4, 5, 6}, 0},
        // Letters jump to the first shown font of that letter, either case.
        {FontFilter::AllFonts, false, 7, {'b'}, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
        {FontFilter::EveryCharacter, false, 7, {'B'}, {0, 2, 3, 5, 6, 7}, 2},
        {FontFilter::EveryCharacterFits, false, 0, {'s'}, {0, 5, 6}, 5},
        {FontFilter::AllFonts, true, 0, {'s'}, {0, 1, 2, 3, 4, 6}, 6},
        {FontFilter::EveryCharacterFits, false, 5, {'b'}, {0, 5, 6}, 5}, // none: stays
        {FontFilter::EveryCharacterFits, false, 5, {'1', keys::Tab}, {0, 5, 6}, 5},
    };
    for (const auto& c : cases) {
        const std::vector<int> shown = shownFonts(facts(), 8, c.filter, c.hideDuplicates);
        EXPECT_EQ(shown, c.shown) << filterName(c.filter, "80") << " dup " << c.hideDuplicates;
        int place = placeInList(shown, c.fontIndex);
        for (int key : c.keys)
            place = moveInList(shown, kNames, place, key);
        EXPECT_EQ(shown[static_cast<size_t>(place)], c.entered)
            << filterName(c.filter, "80") << " dup " << c.hideDuplicates << " from " << c.fontIndex;
    }
}

TEST(FontFilters, TabStepsThroughTheFiltersAndNamesThem) {
    FontFilter f = FontFilter::AllFonts;
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        names.push_back(filterName(f, "72"));
        f = nextFilter(f);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"all fonts", "every character", "fits 72",
                                               "every character, fits 72", "all fonts"}));
}

} // namespace
