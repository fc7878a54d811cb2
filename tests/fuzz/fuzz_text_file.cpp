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
    for (int i = 0; i <= t.lineCount; ++i)
        FUZZ_CHECK(t.lines[static_cast<size_t>(i)] == expected[i]);

    static mql::pc::HeadlessBackend& screen = mql::pc::installHeadless();
    (void)screen;
    for (bool unicode : {false, true}) {
        mql::pc::setUnicodeText(unicode);
        for (int i = 0; i <= t.lineCount; ++i) {
            const std::string& l = t.lines[static_cast<size_t>(i)];
            std::string part = mql::shownPart(l, column, width);
            FUZZ_CHECK(mql::pc::isWholeUtf8(part));
            FUZZ_CHECK(mql::pc::textColumns(part) <= static_cast<int>(width));
            FUZZ_CHECK(part.find('\r') == std::string::npos);
        }
    }
    mql::pc::setUnicodeText(false);
    return 0;
}
