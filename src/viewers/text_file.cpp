#include "viewers/text_file.hpp"

#include <algorithm>
#include <utility>

#include "os/files.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

// No FIGure comes near this; it keeps a huge file without line feeds from
// filling memory. Many lines may take more.
constexpr size_t kMaxBytes = size_t{1} << 20;
constexpr size_t kBytesPerLine = 256;

} // namespace

bool readTextLines(const std::string& path, TextLines& out, int maxLines) {
    out = TextLines{};
    if (maxLines < 1) maxLines = kDefaultViewLines;
    const size_t bound = std::max(kMaxBytes, static_cast<size_t>(maxLines) * kBytesPerLine);
    // Read through the platform: a FIFO or a device at the name is refused
    // rather than opened blocking, and no more than the bound is read.
    bool more = false;
    auto bytes = os::readFileStart(path, bound, &more);
    if (!bytes) return false;
    size_t used = 0;
    std::string line;
    for (char c : *bytes) {
        ++used;
        if (c != '\n') {
            line += c;
            continue;
        }
        out.lines.push_back(std::move(line));
        line.clear();
        if (static_cast<int>(out.lines.size()) == maxLines) break;
    }
    out.lineCount = static_cast<int>(out.lines.size());
    if (!line.empty()) out.lines.push_back(std::move(line));
    out.cut = more || used < bytes->size();
    return true;
}

std::string cutNotice(const TextLines& text, const std::string& name) {
    if (!text.cut) return {};
    return "Showing the first " + std::to_string(text.lineCount) + " lines of " + name;
}

std::string shownPart(const std::string& line, size_t column, size_t width) {
    if (column < 1 || column > line.size()) return {};
    std::string part = pc::columnSlice(pc::screenFormOfLine(line), static_cast<int>(column),
                                       static_cast<int>(width));
    size_t cr = part.find('\r');
    if (cr != std::string::npos) part.resize(cr);
    return part;
}

int lineColumns(const std::string& line) {
    return pc::textColumns(pc::screenFormOfLine(line));
}

} // namespace mql
