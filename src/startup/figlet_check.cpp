// Placeholder until this part is built.
#include "startup/figlet_check.hpp"

namespace mql {

void CheckFiglet(AppState&) {}
void ReadFigletVersion(AppState&) {}

} // namespace mql
