// Placeholder until this part is built.
#include "mainscreen/main_screen.hpp"

namespace mql {

void MainScreenRedraw(AppState&) {}

} // namespace mql
