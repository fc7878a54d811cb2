#include "figure/figlet_run.hpp"

#include <cstdint>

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

// Well-formed UTF-8: no stray or overlong bytes, no surrogates, nothing past
// U+10FFFF.
bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t n = lead < 0x80                    ? 1
                   : lead >= 0xC2 && lead <= 0xDF ? 2
                   : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                  : 0;
        if (n == 0 || i + n > text.size()) return false;
        uint32_t value = n == 1 ? lead : lead & (0x3F >> (n - 1));
        for (size_t k = 1; k < n; ++k) {
            const auto follow = static_cast<uint8_t>(text[i + k]);
            if ((follow & 0xC0) != 0x80) return false;
            value = value << 6 | (follow & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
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
