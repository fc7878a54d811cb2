// The options of a FIGlet rendering, shared by the FIGure commands and the
// font chooser's sample, so the sample is the FIGure Alt+G would make.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.hpp"

namespace mql {

// The justification option, -w and the width, -f and the font path, then
// the custom parameters split into words.
std::vector<std::string> figletRenderingOptions(const AppState& s, const std::string& fontPath);

// Typed text for FIGlet: ISO 8859-1 ('?' for a character it lacks), or
// UTF-8 when FIGlet is given utf8.flc.
std::string FigletText(const AppState& s, std::string_view utf8);

// True when the custom parameters make FIGlet draw something other than
// the text with the font the check reads: another character mapping or
// font, or words of their own to render.
bool parametersChangeGlyphs(const std::string& customParameters);

} // namespace mql
