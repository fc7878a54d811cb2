// Both viewers' line tables on any file, scrolled by any keys: the text stays
// inside its panel and the scroll position inside its bounds.
#include <string>

#include "core/app_state.hpp"
#include "fuzz/fuzz_support.hpp"
#include "support/headless.hpp"
#include "viewers/mini_viewer.hpp"
#include "viewers/page_viewer.hpp"

namespace k = mql::pc::keys;

namespace {

mql::AppState freshState() {
    mql::AppState s;
    s.versionText = "1.15";
    s.workspaceDir = mqlfuzz::fuzzHome() + "/mqltemp/";
    s.scrollView = true;
    s.figureChanged = true;
    s.scrollColumn = s.scrollLine = 1;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::Bytes in{data, size};
    std::string_view keys = in.piece();
    std::string_view text = in.rest();
    mqlfuzz::fuzzHome();
    mqlfuzz::writeFile("figure.txt", text);
    mqlfuzz::writeFile("FIGURE.TXT", text);

    // The main screen's window: rows 8 to 21, nothing drawn elsewhere.
    mql::pc::installHeadless();
    mql::AppState s = freshState();
    mqlfuzz::markScreen();
    for (char c : keys) {
        int key = mqlfuzz::keyOf(static_cast<uint8_t>(c));
        mql::handleScrollKey(s, key);
        FUZZ_CHECK(s.scrollLine >= 1 && s.scrollLine <= 350);
        FUZZ_CHECK(s.scrollColumn >= 1);
    }
    mql::redrawMiniViewer(s);
    for (int row = 1; row <= 7; ++row)
        FUZZ_CHECK(mqlfuzz::rowMarked(row));
    for (int row = 23; row <= 25; ++row)
        FUZZ_CHECK(mqlfuzz::rowMarked(row));

    // The full-screen viewer: its frame rows are never written over.
    mql::pc::installHeadless();
    for (char c : keys) {
        int key = mqlfuzz::keyOf(static_cast<uint8_t>(c));
        if (key != k::AltN && key != k::Escape) mql::pc::scriptKey(key); // no editor
    }
    mql::AppState v = freshState();
    try {
        mql::viewFile(v, "FIGURE.TXT");
        FUZZ_CHECK(false); // only Escape or Alt+N end it
    } catch (const mql::pc::ScriptExhausted&) {
    }
    FUZZ_CHECK(mql::pc::screenRowText(1) == std::string(80, '\xDC'));
    FUZZ_CHECK(mql::pc::screenRowText(22) == std::string(80, '\xDF'));
    return 0;
}
