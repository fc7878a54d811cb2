// The chooser's shown list: the catalogue less the fonts a filter or the
// duplicate switch hides. Pure, so the mapping is tested as a table.
#pragma once

#include <string>
#include <vector>

namespace mql {

enum class FontFilter { AllFonts, EveryCharacter, Fits, EveryCharacterFits };

// Tab's order: all fonts, every character, fits, both, all fonts again.
FontFilter nextFilter(FontFilter filter);
bool filterNeedsWidths(FontFilter filter);
// "all fonts", "every character", "fits 80", "every character, fits 80".
std::string filterName(FontFilter filter, const std::string& width);

// One entry per catalogue font.
struct FontFacts {
    std::vector<bool> everyCharacter; // the font reader finds each typed character
    std::vector<bool> fits;           // FIGlet drew the text without breaking it
    std::vector<std::string> drawKey; // empty: unknown, never taken for a duplicate
};

// Catalogue indices of the fonts shown, in catalogue order. With the switch
// on, a font that draws the same as one shown before it is left out.
std::vector<int> shownFonts(const FontFacts& facts, int fontCount, FontFilter filter,
                            bool hideDuplicates);
// Where the highlight goes in a new list: the font itself, else the next one
// shown in catalogue order, else the last shown. 0 for an empty list.
int placeInList(const std::vector<int>& shown, int font);
// One key on the list: the arrows, the pages and the letter jumps (the first
// shown font whose name begins with the letter); any other key keeps the place.
// The result is clamped to the list.
int moveInList(const std::vector<int>& shown, const std::vector<std::string>& names, int place,
               int key);

} // namespace mql
