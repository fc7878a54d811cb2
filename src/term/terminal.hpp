// The terminal backend (ncursesw).
#pragma once

#include <memory>
#include <string>

#include "pc/backend.hpp"

namespace mql::term {

// Takes over the terminal in line mode (raw keys, no echo) and installs the
// handlers that restore it on every ending and around a stop. Nothing when
// curses cannot run on standard input and output: `problem` then says why,
// in a few words.
std::unique_ptr<pc::Backend> makeTerminalBackend(std::string& problem);

} // namespace mql::term
