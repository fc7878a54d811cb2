// The prompt box and the text line editor driven by any keys, wide and
// combining characters among them, with Unicode text on or off: the text
// stays within its length, Escape does what it promises, and nothing is drawn
// outside the field.
#include <string>

#include "console/line_editor.hpp"
#include "console/prompt_field.hpp"
#include "fuzz/fuzz_support.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"

namespace k = mql::pc::keys;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::Bytes in{data, size};
    const uint8_t mode = in.next();
    const bool prompt = mode & 1;
    const int column = 1 + in.next() % 80;
    const int row = 1 + in.next() % 25;
    const int width = in.next() % (82 - column); // 0 to the last column
    std::string text(in.piece());
    const std::string initial = text;
    auto chars = [](const std::string& t) { return mql::pc::splitCharacters(t).size(); };

    mql::pc::installHeadless();
    mql::pc::setUnicodeText(mode & 2);
    mqlfuzz::markScreen();
    // Characters beyond the code page: wide, combining, a check mark, Cyrillic,
    // an emoji, the heart, the wide space, one wcwidth refuses.
    static constexpr char32_t kBeyond[] = {0x65E5,  0x0301, 0x2713, 0x0416,
                                           0x1F600, 0x2665, 0x3000, 0x0378};
    while (!in.done()) {
        const uint8_t b = in.next();
        mql::pc::scriptKey(b >= 0xF8 ? mql::pc::kCharKey + static_cast<int>(kBeyond[b - 0xF8])
                                     : mqlfuzz::keyOf(b));
    }
    mql::pc::scriptKey(k::Enter); // a held key repeated is dropped: end after it
    mql::pc::scriptKey(k::Escape);

    mql::EditExit exit{};
    try {
        exit = prompt ? mql::editPrompt(column, row, width, text)
                      : mql::editLine(column, row, text, width);
    } catch (const mql::pc::ScriptExhausted&) {
        FUZZ_CHECK(false);
    }
    if (prompt) {
        // As many characters as fit the box; a longer default is kept whole.
        FUZZ_CHECK(chars(text) <= std::max(chars(initial), static_cast<size_t>(width)));
        if (exit == mql::EditExit::Escape) FUZZ_CHECK(text.empty());
    } else {
        FUZZ_CHECK(chars(text) <= std::max<size_t>(128, chars(initial)));
        if (exit == mql::EditExit::Escape) FUZZ_CHECK(text == initial);
    }
    for (int r = 1; r <= 25; ++r) {
        if (r != row) {
            FUZZ_CHECK(mqlfuzz::rowMarked(r));
        } else {
            if (column > 1) FUZZ_CHECK(mqlfuzz::rowMarked(r, 1, column - 1));
            if (column + width <= 80) FUZZ_CHECK(mqlfuzz::rowMarked(r, column + width, 80));
        }
    }
    mql::pc::setUnicodeText(false);
    return 0;
}
