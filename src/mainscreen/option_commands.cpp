// Placeholder until this part is built.
#include "mainscreen/option_commands.hpp"

namespace mql {

void EnterText(AppState&) {}
void NextJustification(AppState&) {}
void SetOutputWidth(AppState&) {}
void SetCustomParameters(AppState&) {}
void SaveFigureAs(AppState&) {}
void OpenTextEditor(AppState&) {}
bool RunTextEditor(AppState&, const std::string&) { return false; }

} // namespace mql
