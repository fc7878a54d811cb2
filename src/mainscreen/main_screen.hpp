#pragma once

#include "core/app_state.hpp"

namespace mql {

void MainScreenRedraw(AppState& s);
// Row 3's label and the text area exactly as the full redraw paints them;
// Alt+T repaints them before editing.
void drawTextArea(const AppState& s);

} // namespace mql
