#pragma once

#include "core/app_state.hpp"

namespace mql {

void CheckFiglet(AppState& s);
void ReadFigletVersion(AppState& s);

} // namespace mql
