// The font chooser driven by any keys, clicks and drags over any list: it
// draws only its box (and, once Tab, F2 or F3 was pressed, the rows of its
// filters below it), and ends with a font of the list chosen or the old one
// kept.
#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "fonts/font_chooser.hpp"
#include "fuzz/fuzz_support.hpp"
#include "support/headless.hpp"

namespace k = mql::pc::keys;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::Bytes in{data, size};
    mql::pc::installHeadless();
    mql::AppState s;
    const int fonts = in.next() % 40;
    s.fontIndex = static_cast<int8_t>(in.next());
    const bool mouse = in.next() & 1;
    for (int i = 0; i < fonts; ++i) {
        std::string name(in.piece().substr(0, 16));
        s.fonts.entries.push_back({name, "fonts/" + name});
    }
    s.mousePresent = mouse && mql::resetMouse();
    const int before = s.fontIndex;

    bool panel = false;
    while (!in.done()) {
        uint8_t op = in.next();
        if (op < 160) {
            const int key = mqlfuzz::keyOf(in.next());
            panel = panel || key == k::Tab || key == k::F2 || key == k::F1 + 2;
            mql::pc::scriptKey(key);
        } else if (op < 240) {
            int row = 1 + in.next() % 26;
            int col = 1 + in.next() % 82;
            mql::pc::scriptMouse(row, col, op & 1, op & 2);
        } else if (op < 250) {
            int row = 1 + in.next() % 25;
            int col = 1 + in.next() % 80;
            mql::pc::scriptClick(row, col);
        } else {
            mql::pc::scriptIdle();
        }
    }
    mqlfuzz::markScreen();
    bool ended = true;
    try {
        mql::FontChooser(s);
    } catch (const mql::pc::ScriptExhausted&) {
        ended = false;
    }
    if (ended && fonts > 0 && s.statusMessage.empty())
        FUZZ_CHECK(s.fontIndex >= 0 && s.fontIndex < fonts);
    else
        FUZZ_CHECK(s.fontIndex == before);
    // The box: list rows 1 to 11, from column 7 to the arrows in column 19.
    for (int row = 1; row <= 25; ++row) {
        if (row > 11) {
            if (!panel || row == 25) FUZZ_CHECK(mqlfuzz::rowMarked(row));
        } else {
            FUZZ_CHECK(mqlfuzz::rowMarked(row, 1, 6));
            FUZZ_CHECK(mqlfuzz::rowMarked(row, 20, row == 11 && panel ? 20 : 80));
        }
    }
    return 0;
}
