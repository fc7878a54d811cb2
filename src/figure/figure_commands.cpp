// Placeholder until this part is built.
#include "figure/figure_commands.hpp"

namespace mql {

void ProcessFigure(AppState&) {}
void FigureFromFile(AppState&) {}
void PreviewAllFonts(AppState&) {}

} // namespace mql
