// Placeholder until this part is built.
#include "mainscreen/command_loop.hpp"
#include "platform/headless.hpp"

namespace mql {

void CommandLoop(AppState&) { throw platform::ScriptExhausted{}; }
void Quit(AppState&) { throw platform::ScriptExhausted{}; }

} // namespace mql
