#pragma once

#include "mainscreen/app_state.hpp"

namespace mql {

void EnterText(AppState& s);           // Alt+T
void NextJustification(AppState& s);   // Alt+J
void SetOutputWidth(AppState& s);      // Alt+W
void SetCustomParameters(AppState& s); // Alt+1
void SaveFigureAs(AppState& s);        // Alt+E
void OpenTextEditor(AppState& s);      // Alt+N
// The editor launch shared with the page viewer: runs textEditor (split into
// words) with an optional file, then recognises the not-found message by
// reading back row 1. True when the editor could not be found; the status
// message then says so.
bool RunTextEditor(AppState& s, const std::string& file);

} // namespace mql
