#pragma once

#include <set>
#include <string>

#include "core/app_state.hpp"

namespace mql {

// Prints "   Scanning for fonts...", works out fontsDirectory from the
// setting and enters it; ends the run with the notice when it cannot.
void EnterFontsDirectory(AppState& s, const std::string& fontsSetting);
// The fonts-directory error exit: clears the screen, the four-line notice,
// EndRun. Start-up also takes it for a failure during the splash.
[[noreturn]] void FontsDirectoryError(AppState& s);
// The name a font file is shown by: with longNames its name without the
// suffix, else in lower case and, past 8.3, the short alias counted on from
// the entry before and past every name in `taken` (the short names given so
// far, in lower case; the one chosen joins it), so no two fonts share a name.
std::string fontDisplayName(const std::string& file, const std::string& previous, bool longNames,
                            std::set<std::string>* taken = nullptr);
// Lists and reads the fonts, returns to the start directory, deletes the
// scratch files, counts up, chooses fontIndex.
void ListFonts(AppState& s);

} // namespace mql
