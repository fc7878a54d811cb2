// The "Not in this font: " line after Alt+G and Alt+U, against the real FIGlet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "figure/figure_commands.hpp"
#include "figure/missing_notice.hpp"
#include "pc/keyboard.hpp"
#include "support/figlet_output.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

namespace {

using mqltest::figletOutput;

const std::string kSaved = "FIGure saved as FIGURE.TXT in current directory.";

// The message is emptied before each test because ProcessFigure adds to whatever is pending, so
// text left from startup would end up in the compared status. The home is declared before the
// state because the state is built from it.
struct MissingNoticeTest : ::testing::Test {
    mqltest::Home home;
    mql::AppState s = mqltest::startedState(home);
    void SetUp() override {
        mql::pc::installHeadless();
        s.statusMessage.clear();
        s.autoFileView = false;
    }
    // A failed ASSERT_NE returns from this helper alone: fontIndex then keeps its old value and
    // the calling test goes on with that font.
    void useFont(const std::string& name) {
        const auto names = mqltest::fontNames(s);
        auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end());
        s.fontIndex = static_cast<int>(at - names.begin());
    }
};

// The claim the notice makes, as FIGlet shows it: banner prints "piñata" as "piata".
TEST_F(MissingNoticeTest, BannerReallyDropsTheEnye) {
    // The literal is split because a hex escape takes in every hex digit after it, and the a of
    // "ata" is one. F1 is ñ in ISO 8859-1.
    const std::string pinata = std::string("pi\xF1") + "ata";
    EXPECT_EQ(figletOutput({"-f", "fonts/banner"}, pinata + "\n"),
              figletOutput({"-f", "fonts/banner"}, "piata\n"));
    EXPECT_NE(figletOutput({"-f", "fonts/standard"}, pinata + " caf\xE9\n"),
              figletOutput({"-f", "fonts/standard"}, "piata caf\n"));
}

// The saved line is joined to the last pending line with no blank between, and the notice gets the
// second line only if that is still free. One state serves all cases, so the loop sets font, text,
// options and pending message anew each time.
TEST_F(MissingNoticeTest, AfterProcessFigure) {
    struct Case {
        std::string font;
        std::string text;
        std::string custom;
        mql::StatusMessage pending;
        mql::StatusMessage status;
    };
    const std::string notice = "Not in this font: \u00F1";
    const std::string pinata = "pi\u00F1ata";
    const std::vector<Case> cases = {
        {"banner", pinata, "", "", {kSaved, notice}},
        {"standard", pinata + " caf\u00E9", "", "", kSaved},
        {"banner", pinata, "", "Viewer Quick-Reset", {"Viewer Quick-Reset" + kSaved, notice}},
        // The header keeps its place: a message of two lines gets no third.
        {"banner", pinata, "", {"one", "two"}, {"one", "two" + kSaved}},
        // Values of options are not options; a mapping, another font, or
        // words FIGlet renders in place of the text make the check pointless.
        {"banner", pinata, "-m -1 -w80 -k", "", {kSaved, notice}},
        {"banner", pinata, "-C utf8", "", kSaved},
        {"banner", pinata, "-kD", "", kSaved},
        {"banner", pinata, "-E", "", kSaved},
        {"banner", pinata, "-f standard", "", kSaved},
        {"banner", pinata, "-k hello", "", kSaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font + " [" + c.custom + "] [" + c.pending.first + "|" + c.pending.second +
                     "]");
        useFont(c.font);
        s.textLines = {"", c.text, "", ""};
        s.customParameters = c.custom;
        s.statusMessage = c.pending;
        mql::ProcessFigure(s);
        EXPECT_EQ(s.statusMessage, c.status);
    }
}

TEST_F(MissingNoticeTest, LongListIsCutToTheStatusRow) {
    useFont("banner");
    // Box drawing and Greek: none reaches FIGlet; banner has the German sharp s.
    std::string text, missing;
    // These are 79 codes, 40 for the first text line and 39 for the second. Without E1, 78 of them
    // are missing from the font.
    for (int c = 0xB0; c <= 0xFE; ++c) {
        text += static_cast<char>(c);
        if (c != 0xE1) missing += static_cast<char>(c);
    }
    s.textLines = {mql::pc::cp437ToUtf8(text.substr(0, 40)), mql::pc::cp437ToUtf8(text.substr(40)),
                   "", ""};
    mql::ProcessFigure(s);
    // The heading takes 18 columns, which leaves room for 61 of the missing characters in 79. The
    // cut is made in code page 437, where one byte is one character; cutting the UTF-8 text at 79
    // bytes would keep fewer and could split one.
    EXPECT_EQ(s.statusMessage,
              (mql::StatusMessage{
                  kSaved, mql::pc::cp437ToUtf8(("Not in this font: " + missing).substr(0, 79))}));
}

TEST_F(MissingNoticeTest, AFontCutShortLacksWhatIsPastTheCut) {
    useFont("banner");
    // Only the path of the selected entry changes, so the notice has to come from the glyphs in
    // that file and not from the name banner.
    s.fonts.entries[static_cast<size_t>(s.fontIndex)].fontPath =
        std::string(MARQLAB_SOURCE_DIR) + "/tests/fixtures/fonts/truncated";
    s.textLines = {"mxyz", "", "", ""}; // past the cut: FIGlet draws nothing for them
    mql::ProcessFigure(s);
    EXPECT_EQ(s.statusMessage, (mql::StatusMessage{kSaved, "Not in this font: xyz"}));
}

TEST_F(MissingNoticeTest, AfterFigureFromFileTheFileIsCheckedAsFigletReadsIt) {
    useFont("banner");
    // The tab and the carriage returns must not turn up in the notice, and ñ and é are listed in
    // the order the file has them.
    mqltest::writeFile(home / "story.txt", "pi\xF1"
                                           "ata\r\n\tcaf\xE9\r\n");
    // Keys are queued before the call, which takes them as the answer to its file name prompt.
    mql::pc::scriptText("story.txt");
    mql::pc::scriptKey(mql::pc::keys::Enter);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage,
              (mql::StatusMessage{"FIGure saved as FILEFIG.TXT in current directory.",
                                  "Not in this font: \u00F1\u00E9"}));

    // The earlier two-line status is not cleared here, so the single line expected below also
    // shows that the old notice does not linger. The file name is not typed again; Enter alone
    // accepts it.
    s.customParameters = "-C utf8";
    mql::pc::scriptKey(mql::pc::keys::Enter);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage, "FIGure saved as FILEFIG.TXT in current directory.");
}

} // namespace
