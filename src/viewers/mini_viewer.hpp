#pragma once

#include "core/app_state.hpp"

namespace mql {

void drawFigureWindow(AppState& s, int left, int top, int width, int height, double column,
                      double line);
void handleScrollKey(AppState& s, int key);
// The main screen's window at the scroll position, in skip mode: a failure
// leaves whatever was painted.
void redrawMiniViewer(AppState& s);

} // namespace mql
