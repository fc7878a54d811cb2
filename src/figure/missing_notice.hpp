// The second status line after a FIGure is made: the characters of its text
// that the current font cannot draw, which FIGlet leaves out without a word.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "fonts/figlet_options.hpp" // parametersChangeGlyphs

namespace mql {

// Adds "Not in this font: " and the characters, cut to the status row, to a
// one-row statusMessage. Nothing when none is missing, the message has two
// rows already, the parameters change the mapping or the font cannot be read.
void addMissingNotice(AppState& s, const std::vector<std::string>& typedLines); // Alt+G
void addMissingNoticeForFile(AppState& s, const std::string& processFile);      // Alt+U

} // namespace mql
