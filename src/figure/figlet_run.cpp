#include "figure/figlet_run.hpp"

#include "fonts/figlet_options.hpp"
#include "pc/screen.hpp"

namespace mql {

CommandLine FigletCommandLine(const AppState& s, const platform::Redirections& redirect,
                              const std::string& fontPath) {
    return programCommand(s.figletProgram, figletRenderingOptions(s, fontPath), redirect);
}

void ScreenReadBack(AppState& s, const std::string& file, bool hidden) {
    platform::clearScreen();
    if (hidden) platform::setPalette(7, 0);
    RunCommand(typeCommand(file));
    // Columns 1 to 79: the 80th cell of a row is never taken.
    for (int row = 1; row <= 15; ++row)
        s.capturedLines[static_cast<size_t>(row - 1)] = platform::screenRowText(row).substr(0, 79);
}

} // namespace mql
