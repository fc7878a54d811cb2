// The terminal backend (ncursesw).
#pragma once

#include <memory>

#include "platform/backend.hpp"

namespace mql::platform {

// Takes over the terminal in line mode (raw keys, no echo) and installs the
// handlers that restore it on SIGINT, SIGTERM and SIGHUP. Nothing when
// standard input or output is not a terminal.
std::unique_ptr<Backend> makeTerminalBackend();

} // namespace mql::platform
