#include "platform/terminal.hpp"

namespace mql::platform {

std::unique_ptr<Backend> makeTerminalBackend() { return nullptr; }

} // namespace mql::platform
