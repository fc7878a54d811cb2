#pragma once

#include "mainscreen/app_state.hpp"

namespace mql {

void MainScreenRedraw(AppState& s);

} // namespace mql
