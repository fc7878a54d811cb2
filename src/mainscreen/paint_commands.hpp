// The colour recipe and the exports of the coloured FIGure.
#pragma once

#include "core/app_state.hpp"

namespace mql {

void SetColourRecipe(AppState& s); // Alt+P
void ExportFigure(AppState& s);    // Alt+X

} // namespace mql
