#pragma once

#include "core/app_state.hpp"

namespace mql {

void ProcessFigure(AppState& s);   // Alt+G
void FigureFromFile(AppState& s);  // Alt+U
void PreviewAllFonts(AppState& s); // Alt+Q

} // namespace mql
