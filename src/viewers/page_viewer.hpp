/*
 * Entry to the full-screen file viewer, which returns once it closes.
 */
#pragma once

#include <string>

#include "core/app_state.hpp"

namespace mql {

void viewFile(AppState& s, const std::string& name);

} // namespace mql
