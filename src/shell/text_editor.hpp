#pragma once

#include <string>

#include "core/app_state.hpp"

namespace mql {

// Every screen that offers Alt+N: runs textEditor (split into
// words) with an optional file, then recognises the not-found message by
// reading back row 1. True when the editor could not be found; the status
// message then says so.
bool RunTextEditor(AppState& s, const std::string& file);

} // namespace mql
