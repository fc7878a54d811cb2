#pragma once

#include "mainscreen/app_state.hpp"

namespace mql {

void drawFigureWindow(AppState& s, int left, int top, int width, int height, double column,
                      double line);
void handleScrollKey(AppState& s, int key);

} // namespace mql
