#pragma once

#include "core/app_state.hpp"

namespace mql {

void ProcessFigure(AppState& s);   // Alt+G
void FigureFromFile(AppState& s);  // Alt+U
void PreviewAllFonts(AppState& s); // Alt+Q

// Runs a FIGure command. A file of the program's own that cannot be written
// (a full disk, a read-only directory, a workspace gone) is reported like a
// FIGlet failure, with a second line naming it, and the program goes on.
void reportingWriteFailures(AppState& s, void (*command)(AppState&));

} // namespace mql
