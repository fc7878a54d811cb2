#include "viewers/text_file.hpp"

#include "os/files.hpp"
#include "pc/code_page.hpp"

namespace mql {

namespace {

constexpr int kMaxLines = 400;
// No FIGure comes near this; it keeps a huge file without line feeds from
// filling memory.
constexpr size_t kMaxBytes = size_t{1} << 20;

bool hasEightBitByte(const std::string& line) {
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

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
    // A FIGure of a TOIlet font is UTF-8: each character takes one column, in
    // the screen's code page ('?' for what it lacks). Other bytes show as
    // they are.
    for (std::string& l : out.lines)
        if (hasEightBitByte(l) && platform::isWholeUtf8(l)) l = platform::fileNameForScreen(l);
    return true;
}

std::string shownPart(const std::string& line, size_t column, size_t width) {
    if (column < 1 || column > line.size()) return {};
    std::string part = line.substr(column - 1, width);
    size_t cr = part.find('\r');
    if (cr != std::string::npos) part.resize(cr);
    return part;
}

std::vector<std::string> figureRowsOf(const TextLines& t) {
    std::vector<std::string> rows(t.lines.begin(), t.lines.begin() + t.lineCount);
    if (!t.lines[static_cast<size_t>(t.lineCount)].empty())
        rows.push_back(t.lines[static_cast<size_t>(t.lineCount)]);
    return rows;
}

} // namespace mql
