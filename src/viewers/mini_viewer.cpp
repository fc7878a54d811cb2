// Placeholder until this part is built.
#include "viewers/mini_viewer.hpp"

namespace mql {

void drawFigureWindow(AppState&, int, int, int, int, double, double) {}
void handleScrollKey(AppState&, int) {}

} // namespace mql
