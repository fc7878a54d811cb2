#pragma once

#include <string>

#include "core/app_state.hpp"

namespace mql {

// Every screen that offers Alt+N: runs textEditor (split into words) with an
// optional file. True when the editor could not be found (the run says so);
// the status message then says so too.
bool RunTextEditor(AppState& s, const std::string& file);

} // namespace mql
