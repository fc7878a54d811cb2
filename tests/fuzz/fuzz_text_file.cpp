// The line reader both viewers share, and the part of a line a viewer shows:
// at most 400 lines, each exactly the bytes between line feeds, and a shown
// part in UTF-8, never wider than asked nor past a carriage return, in both
// of the screen's modes.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "os/files.hpp"
#include "pc/code_page.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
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
    FUZZ_CHECK(t.lines.size() <= 400);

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
    // The part after the last line feed is a line of its own when not empty.
    FUZZ_CHECK(t.lines.size() == static_cast<size_t>(line) + (expected[line].empty() ? 0 : 1));
    for (size_t i = 0; i < t.lines.size(); ++i)
        FUZZ_CHECK(t.lines[i] == expected[i]);

    static mql::pc::HeadlessBackend& screen = mql::pc::installHeadless();
    (void)screen;
    for (bool unicode : {false, true}) {
        mql::pc::setUnicodeText(unicode);
        for (const std::string& l : t.lines) {
            std::string part = mql::shownPart(l, column, width);
            FUZZ_CHECK(mql::pc::isWholeUtf8(part));
            FUZZ_CHECK(mql::pc::textColumns(part) <= static_cast<int>(width));
            FUZZ_CHECK(part.find('\r') == std::string::npos);
        }
    }
    mql::pc::setUnicodeText(false);
    return 0;
}
