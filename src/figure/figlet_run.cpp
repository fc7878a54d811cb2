// Placeholder until this part is built.
#include "figure/figlet_run.hpp"

namespace mql {

CommandLine FigletCommandLine(const AppState&, const std::string&, const platform::Redirections&, const std::string&) { return {}; }
void ScreenReadBack(AppState&, const std::string&, bool) {}

} // namespace mql
