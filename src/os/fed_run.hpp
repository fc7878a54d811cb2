// Programs fed from memory and ended at once: the font chooser's sample, which
// must never keep a key waiting on a FIGlet that is slow or hung.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/process.hpp"

namespace mql::platform {

// Most bytes a fed program gets: what a pipe holds without a reader.
constexpr std::size_t kFedInputLimit = 60000;

// Starts the program off-screen with `input` (cut to kFedInputLimit) as its
// standard input and its standard output kept in memory, in a process group
// of its own. waitForRuns and stopRun take it like any other BackgroundRun.
BackgroundRun startProgramFed(std::string_view word, const std::vector<std::string>& args,
                              std::string_view input);
// Ends the run and whatever it started, without a grace: SIGKILL to its
// group, then reaped. A run already done is left as it is.
void killRun(BackgroundRun& run);

} // namespace mql::platform
