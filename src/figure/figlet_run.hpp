// What the three FIGure commands share.
#pragma once

#include <string>
#include <string_view>

#include "core/app_state.hpp"
#include "shell/command_line.hpp"

namespace mql {

// One FIGlet run: figletProgram, the redirections, -C and utf8ControlFile
// when it is set, the justification option, -w and the width, -f and the
// font path, then the custom parameters split into words.
CommandLine FigletCommandLine(const AppState& s, const platform::Redirections& redirect,
                              const std::string& fontPath);
// A text file's bytes for FIGlet given utf8.flc: valid UTF-8 as it is, any
// other text taken for ISO 8859-1 and turned into UTF-8.
std::string Utf8FileText(std::string_view bytes);

// Types the file onto the cleared screen (hidden when asked: palette register 7
// to black) and copies rows 1 to 15, columns 1 to 79, into capturedLines.
void ScreenReadBack(AppState& s, const std::string& file, bool hidden);

} // namespace mql
