#pragma once

#include "core/app_state.hpp"

namespace mql {

void CheckFiglet(AppState& s);
void ReadFigletVersion(AppState& s);
// utf8=yes: utf8ControlFile becomes FIGlet's utf8.flc, by its absolute path,
// when it is in the directory "figlet -I2" names. False when the switch is
// on but the file is not there (the switch then acts as no).
bool FindUtf8ControlFile(AppState& s, bool wanted);

} // namespace mql
