// Start-up and the two ways the program ends normally.
#pragma once

#include <string>

#include "mainscreen/app_state.hpp"

namespace mql {

// EndRun and quit never return: they throw this, and the program's entry
// catches it and ends with `status`.
struct RunEnded {
    int status = 0;
};

// Removes the workspace, resets the colours, prints an empty line, ends (0).
[[noreturn]] void EndRun(AppState& s);

// Start-up steps 1 to 19; enters the command loop and never returns.
[[noreturn]] void StartUp(AppState& s, const std::string& commandTail);

// The whole program on the installed backend: start-up, the command loop and
// every ending. Returns the exit status. Tests call it in-process.
int runMarqueelab(const std::string& commandTail);

} // namespace mql
