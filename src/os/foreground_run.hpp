// A run waited for, with the screen and Escape looked after.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "os/child_start.hpp"

namespace mql::os {

// How long a program waited for may take: past it, it is stopped.
struct RunLimits {
    std::chrono::milliseconds time{0}; // 0: no bound
};

// What a program wrote on standard output, and how its run ended.
struct ProgramAnswer {
    ProgramRun run;
    std::string output;
};

// Runs the program and waits for it. Off the terminal, its standard error is
// written onto the emulated screen at the cursor and, a program still running
// after two seconds gets a line saying Escape stops it; on it, the screen is
// repainted after. The screen is shown first. Not found: "Bad command or file
// name" on the screen, the redirection files still created. The output kept
// in memory is in `output`; a run whose output reaches its outputLimit is
// stopped there, the answer in.
ProgramAnswer runProgram(const RunDescription& run, const RunLimits& limits = {});
// The same for a program with its redirections (no file: the terminal).
ProgramRun runProgram(std::string_view word, const std::vector<std::string>& args,
                      const Redirections& redirect, const RunLimits& limits = {});

} // namespace mql::os
