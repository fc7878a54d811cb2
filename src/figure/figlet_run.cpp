#include "figure/figlet_run.hpp"

#include "pc/screen.hpp"

namespace mql {

namespace {

std::string justificationOption(int justification) {
    switch (justification) {
    case 1: return "-r";
    case 2: return "-c";
    default: return {}; // FIGlet's own default alignment
    }
}

} // namespace

CommandLine FigletCommandLine(const AppState& s, const platform::Redirections& redirect,
                              const std::string& fontPath) {
    const std::string justify = justificationOption(s.justification);
    const std::string width = plainNumber(s.outputWidth);
    std::vector<std::string> args;
    if (!justify.empty()) args.push_back(justify);
    args.insert(args.end(), {"-w", width, "-f", fontPath});
    for (auto& word : platform::splitWords(s.customParameters))
        args.push_back(word);
    return programCommand(s.figletProgram, std::move(args), redirect);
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
