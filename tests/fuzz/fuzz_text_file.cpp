// The line reader both viewers share, and the part of a line a viewer shows:
// at most 400 lines, each exactly the bytes between line feeds, and a shown
// part never longer than asked nor past a carriage return.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "os/files.hpp"
#include "pc/code_page.hpp"
#include "viewers/text_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::fuzzHome();
    mqlfuzz::Bytes in{data, size};
    const size_t column = in.next();
    const size_t width = in.next();
    std::string_view text = in.rest();

    mqlfuzz::writeFile("lines.txt", text);
    mql::TextLines t;
    FUZZ_CHECK(mql::readTextLines("lines.txt", t));
    FUZZ_CHECK(t.lineCount >= 0 && t.lineCount <= 400);
    FUZZ_CHECK(t.lines.size() == static_cast<size_t>(t.lineCount) + 1);
    if (t.lineCount == 400) FUZZ_CHECK(t.lines[400].empty());

    // The same split made plainly.
    int line = 0;
    size_t used = 0;
    std::string expected[401];
    for (char c : text) {
        ++used;
        if (c == '\n') {
            if (++line == 400) break;
        } else {
            expected[line] += c;
        }
    }
    FUZZ_CHECK(t.lineCount == line);
    FUZZ_CHECK(t.cut == (used < text.size()));
    // A line in UTF-8 (a TOIlet font's FIGure) is held as the screen shows it.
    for (auto& l : expected) {
        const bool eightBit = std::any_of(l.begin(), l.end(), [](char c) { return c & 0x80; });
        if (eightBit && mql::platform::isWholeUtf8(l)) l = mql::platform::fileNameForScreen(l);
    }
    for (int i = 0; i <= t.lineCount; ++i)
        FUZZ_CHECK(t.lines[static_cast<size_t>(i)] == expected[i]);

    for (int i = 0; i <= t.lineCount; ++i) {
        const std::string& l = t.lines[static_cast<size_t>(i)];
        std::string part = mql::shownPart(l, column, width);
        FUZZ_CHECK(part.size() <= width);
        FUZZ_CHECK(part.find('\r') == std::string::npos);
        if (!part.empty()) FUZZ_CHECK(l.compare(column - 1, part.size(), part) == 0);
    }
    return 0;
}
