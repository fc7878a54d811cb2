#pragma once

#include "core/app_state.hpp"

namespace mql {

// Redraws, then polls and dispatches until Escape; never returns.
[[noreturn]] void CommandLoop(AppState& s);
// Escape: the farewell text, RemoveWorkspace, end (0).
[[noreturn]] void Quit(AppState& s);

} // namespace mql
