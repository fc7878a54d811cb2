// The terminal backend (ncursesw), and the plain output that serves when
// the program only prints.
#pragma once

#include <memory>
#include <string>

#include "pc/backend.hpp"

namespace mql::platform {

// Why curses cannot run on standard input and output, in a few words; empty
// when it can.
std::string terminalProblem();

// Takes over the terminal in line mode (raw keys, no echo) and installs the
// handlers that restore it on every ending and around a stop. Nothing when
// curses cannot run there (terminalProblem).
std::unique_ptr<Backend> makeTerminalBackend();

// Line-mode text to standard output, whatever it is; no input, no screen.
std::unique_ptr<Backend> makeLineBackend();

} // namespace mql::platform
