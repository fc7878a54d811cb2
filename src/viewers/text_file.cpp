#include "viewers/text_file.hpp"

#include "os/files.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

constexpr int kMaxLines = 400;
// No FIGure comes near this; it keeps a huge file without line feeds from
// filling memory.
constexpr size_t kMaxBytes = size_t{1} << 20;

} // namespace

bool readTextLines(const std::string& path, TextLines& out) {
    out = TextLines{};
    // Read through the platform: a FIFO or a device at the name is refused
    // rather than opened blocking, and no more than the bound is read.
    auto bytes = platform::readFileStart(path, kMaxBytes);
    if (!bytes) return false;
    int line = 0;
    for (char c : *bytes) {
        if (c != '\n')
            out.lines[static_cast<size_t>(line)] += c;
        else if (++line == kMaxLines)
            break;
    }
    out.lineCount = line;
    return true;
}

std::string shownPart(const std::string& line, size_t column, size_t width) {
    if (column < 1 || column > line.size()) return {};
    std::string part = platform::columnSlice(platform::screenFormOfLine(line),
                                             static_cast<int>(column), static_cast<int>(width));
    size_t cr = part.find('\r');
    if (cr != std::string::npos) part.resize(cr);
    return part;
}

int lineColumns(const std::string& line) {
    return platform::textColumns(platform::screenFormOfLine(line));
}

} // namespace mql
