// The prompt box and the text line editor driven by any keys: the text stays
// within its length, Escape does what it promises, and nothing is drawn
// outside the field.
#include <string>

#include "console/line_editor.hpp"
#include "console/prompt_field.hpp"
#include "fuzz/fuzz_support.hpp"
#include "support/headless.hpp"

namespace k = mql::platform::keys;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::Bytes in{data, size};
    const bool prompt = in.next() & 1;
    const int column = 1 + in.next() % 80;
    const int row = 1 + in.next() % 25;
    const int width = in.next() % (82 - column); // 0 to the last column
    std::string text(in.piece());
    const std::string initial = text;

    mql::platform::installHeadless();
    mqlfuzz::markScreen();
    while (!in.done())
        mql::platform::scriptKey(mqlfuzz::keyOf(in.next()));
    mql::platform::scriptKey(k::Enter); // a held key repeated is dropped: end after it
    mql::platform::scriptKey(k::Escape);

    mql::EditExit exit{};
    try {
        exit = prompt ? mql::editPrompt(column, row, width, text)
                      : mql::editLine(column, row, text, width);
    } catch (const mql::platform::ScriptExhausted&) {
        FUZZ_CHECK(false);
    }
    if (prompt) {
        FUZZ_CHECK(text.size() <= std::max(initial.size(), static_cast<size_t>(width)));
        if (exit == mql::EditExit::Escape) FUZZ_CHECK(text.empty());
    } else {
        FUZZ_CHECK(text.size() <= std::max<size_t>(128, initial.size()));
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
    return 0;
}
