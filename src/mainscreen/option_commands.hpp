#pragma once

#include "core/app_state.hpp"

namespace mql {

void EnterText(AppState& s);           // Alt+T
void NextJustification(AppState& s);   // Alt+J
void SetOutputWidth(AppState& s);      // Alt+W
void SetCustomParameters(AppState& s); // Alt+1
void SaveFigureAs(AppState& s);        // Alt+E
void CopyFigure(AppState& s);          // Alt+C
void CommentFigure(AppState& s);       // Alt+K
void OpenTextEditor(AppState& s);      // Alt+N
} // namespace mql
