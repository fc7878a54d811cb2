// A FIGlet rendering, shared by the FIGure commands and the font chooser's
// sample and width check, so the sample is the FIGure Alt+G would make.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.hpp"
#include "os/child_start.hpp"

namespace mql {

// The justification option, -w and the width, -f and the font path, then
// the custom parameters split into words.
std::vector<std::string> figletRenderingOptions(const AppState& s, const std::string& fontPath);

// Typed text for FIGlet: ISO 8859-1 ('?' for a character it lacks), or
// UTF-8 when FIGlet is given utf8.flc.
std::string FigletText(const AppState& s, std::string_view utf8);

// Most a FIGlet run may write to a file: FIGlet's own scratch copy of a
// zipped font stops there instead of filling the disk.
constexpr std::uint64_t kFigletFileLimit = std::uint64_t{64} << 20;

// One FIGlet run: what it renders and how FIGlet is started for it.
struct FigletRun {
    std::string fontPath;
    std::string input; // the lines as FIGlet is sent them, each with a line feed
    std::string program;
    std::vector<std::string> args;
};

// The run of the settings' FIGlet with `fontPath` over the typed `lines` (in
// the screen's code page).
FigletRun figletRun(const AppState& s, const std::string& fontPath,
                    const std::vector<std::string>& lines);
// How it is started: its input as bytes, its output kept in memory, in a
// group of its own, its files bounded by kFigletFileLimit. The caller may
// point its input and output at files instead.
os::RunDescription figletDescription(const FigletRun& run);
// The line that says why a run failed: FIGlet's first complaint, or
// "figlet: font too large" for a run the file bound ended.
std::string figletFailureLine(const os::ProgramRun& run);

// True when the custom parameters make FIGlet draw something other than
// the text with the font the check reads: another character mapping or
// font, or words of their own to render.
bool parametersChangeGlyphs(const std::string& customParameters);

} // namespace mql
