#pragma once

#include "core/app_state.hpp"

namespace mql {

void FontChooser(AppState& s);

} // namespace mql
