// Placeholder until this part is built.
#include "mainscreen/command_loop.hpp"

namespace mql {

void CommandLoop(AppState&) { throw 0; }
void Quit(AppState&) { throw 0; }

} // namespace mql
