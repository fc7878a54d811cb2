/*
 * Information pages drawn over the whole screen, their shared banner, and a key wait.
 */
#pragma once

#include "core/app_state.hpp"

namespace mql {

void DrawBanner(const AppState& s, int x, int y);
void HelpScreen(AppState& s);
void VersionScreen(const AppState& s);
void AboutScreen(const AppState& s);
void WaitForKey();

} // namespace mql
