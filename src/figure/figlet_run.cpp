#include "figure/figlet_run.hpp"

#include <cstdint>

#include "core/utf8.hpp"
#include "platform/screen.hpp"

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
    if (!s.utf8ControlFile.empty()) args.insert(args.end(), {"-C", s.utf8ControlFile});
    if (!justify.empty()) args.push_back(justify);
    args.insert(args.end(), {"-w", width, "-f", fontPath});
    for (auto& word : platform::splitWords(s.customParameters))
        args.push_back(word);
    return programCommand(s.figletProgram, std::move(args), redirect);
}

std::string FigletText(const AppState& s, std::string_view cp437) {
    return s.utf8ControlFile.empty() ? platform::cp437ToLatin1(cp437)
                                     : platform::cp437ToUtf8(cp437);
}

std::string Utf8FileText(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | b >> 6);
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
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
