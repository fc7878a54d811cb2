/*
 * Reads a file into a bounded set of lines and cuts out the part of a line that fits a window.
 */
#include "viewers/text_lines.hpp"

#include <fstream>

#include "platform/files.hpp"

namespace mql {

namespace {

constexpr int kChunk = 150;
constexpr int kMaxLines = 400;
// No FIGure comes near this; it keeps a huge file without line feeds from
// filling memory.
constexpr long kMaxBytes = 1L << 20;

} // namespace

bool readTextLines(const std::string& path, TextLines& out) {
    out = TextLines{};
    std::string name = platform::pathForReading(path);
    if (!platform::isRegularFile(name)) return false;
    std::ifstream f(name, std::ios::binary);
    if (!f) return false;
    char chunk[kChunk];
    long total = 0;
    int line = 0;
    // The byte limit is tested between chunks, so the last read may pass it by less than one
    // chunk.
    while (line < kMaxLines && total < kMaxBytes) {
        f.read(chunk, kChunk);
        std::streamsize got = f.gcount();
        if (got <= 0) break;
        total += got;
        for (std::streamsize i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                // Leaves the inner loop before a byte could be stored at index 400; the outer
                // condition then ends the reading.
                if (++line == kMaxLines) break;
            } else {
                out.lines[line] += chunk[i];
            }
        }
    }
    // Counts line feeds: "a\nb" gives 1, with "b" held uncounted in lines[1].
    out.lineCount = line;
    return true;
}

std::string shownPart(const std::string& line, size_t column, size_t width) {
    if (column < 1 || column > line.size()) return {};
    std::string part = line.substr(column - 1, width);
    size_t cr = part.find('\r');
    if (cr != std::string::npos) part.resize(cr);
    return part;
}

} // namespace mql
