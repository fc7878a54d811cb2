// Placeholder until this part is built.
#include "mainscreen/info_screens.hpp"

namespace mql {

void DrawBanner(const AppState&, int, int) {}
void HelpScreen(AppState&) {}
void VersionScreen(const AppState&) {}
void AboutScreen(const AppState&) {}
void WaitForKey() {}

} // namespace mql
