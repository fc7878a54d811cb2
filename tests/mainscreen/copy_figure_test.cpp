// Alt+C: FIGURE.TXT to the clipboard through the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "mainscreen/main_screen.hpp"
#include "pc/clipboard.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/command_fixture.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

// Alt+C asks nothing, so the press is a single key with no typed text. The tests set up the FIGure
// file and the clipboard switch before calling it, since the outcome depends on both.
struct CopyFigureTest : mqltest::ClipboardTest {
    // Alt+C on the main screen; the status row it leaves.
    std::string pressAltC() {
        mqltest::runKeys(s, keys::AltC);
        return mqltest::shownRow(24);
    }
};

TEST_F(CopyFigureTest, SendsTheFileOrSaysWhyNot) {
    struct Case {
        const char* what;
        std::string name; // empty: no FIGure file
        std::string bytes;
        std::string status;
    };
    const std::string big(100000, 'x');
    // A missing file and an empty one give the same message. Rows are counted rather than line
    // ends: "a\n\nb" holds two line ends but three rows. The limit is on bytes, with the line end
    // included, so 100000 bytes are sent and the same text plus "\n", 100001 bytes, is refused.
    const std::vector<Case> cases = {
        {"no file", "", "", "No FIGure to copy - press Alt+G first"},
        {"empty file", "FIGURE.TXT", "", "No FIGure to copy - press Alt+G first"},
        {"lines", "FIGURE.TXT", " _ \n|_|\n", "FIGure sent to the clipboard (2 lines)"},
        {"any letter case, no last line end", "figure.txt", "a\n\nb",
         "FIGure sent to the clipboard (3 lines)"},
        {"at the limit", "FIGURE.TXT", big, "FIGure sent to the clipboard (1 lines)"},
        {"over it", "FIGURE.TXT", big + "\n", "FIGure too large for the clipboard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings go, since a file left by the case before would still be found in the "no
        // file" case.
        std::filesystem::remove(home / "FIGURE.TXT");
        std::filesystem::remove(home / "figure.txt");
        if (!c.name.empty()) mqltest::writeFile(home / c.name, c.bytes);
        installHeadless();
        EXPECT_EQ(pressAltC(), c.status);
        // The expected clipboard follows from the expected status, so a new case that succeeds
        // must have a status beginning "FIGure sent". The sequence is built from the file's bytes
        // as written, with no line end added to "a\n\nb".
        const bool sent = c.status.starts_with("FIGure sent");
        EXPECT_EQ(headless().clipboardSequences,
                  sent ? std::vector<std::string>{clipboardSequence(c.bytes)}
                       : std::vector<std::string>{});
    }
}

TEST_F(CopyFigureTest, TurnedOffItIsAnUnboundKey) {
    mqltest::writeFile(home / "FIGURE.TXT", "x\n");
    s.noClipboard = true;
    // The file exists, so only the switch can stop the copy. Drawing first gives a snapshot of the
    // main screen, and the key must leave each cell of it as it was, with one bell and no message.
    MainScreenRedraw(s);
    auto shown = screen().cells;
    pressAltC();
    EXPECT_EQ(headless().bells, 1);
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(shown, screen().cells);
}

} // namespace
