#pragma once

#include "mainscreen/app_state.hpp"

namespace mql {

void FontChooser(AppState& s);

} // namespace mql
