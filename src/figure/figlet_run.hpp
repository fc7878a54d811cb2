// What the three FIGure commands share.
#pragma once

#include <string>

#include "core/app_state.hpp"
#include "shell/command_line.hpp"

namespace mql {

// One FIGlet run: figletProgram, the redirections, the justification option,
// -w and the width, -f and the font path, then the custom parameters split
// into words.
CommandLine FigletCommandLine(const AppState& s, const platform::Redirections& redirect,
                              const std::string& fontPath);
// Types the file onto the cleared screen (hidden when asked: palette register 7
// to black) and copies rows 1 to 15, columns 1 to 79, into capturedLines.
void ScreenReadBack(AppState& s, const std::string& file, bool hidden);

} // namespace mql
