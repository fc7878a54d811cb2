// The full-screen file viewer.
#include <gtest/gtest.h>

#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"
#include "viewers/page_viewer.hpp"

namespace {

namespace k = mql::pc::keys;

std::string padded(std::string s) {
    // Rows are compared over all 80 columns, so leftovers to the right of a short text count as a
    // mismatch.
    s.resize(80, ' ');
    return s;
}

std::string numbered(int lines) {
    std::string text;
    // Every line ends in a line feed, the last one too, because the viewer does not show an
    // unfinished last line.
    for (int n = 1; n <= lines; ++n)
        text += "line " + std::to_string(n) + "\n";
    return text;
}

struct PageViewerTest : ::testing::Test {
    mqltest::Home home;
    mql::AppState s = mqltest::startedState(home);
    void SetUp() override { mql::pc::installHeadless(); }
    // Views the file with these keys; without Escape the viewer is left
    // open when the keys run out, so its screen can be read.
    bool view(const std::string& name, std::vector<int> keys) {
        // The headless screen is installed before the keys are queued, so one test can call this
        // repeatedly. Whatever a test wants to find on the screen afterwards must come from this
        // viewing.
        mql::pc::installHeadless();
        for (int key : keys)
            mql::pc::scriptKey(key);
        try {
            // The result tells how the viewing ended: true when viewFile returned because a key
            // closed it, false when it asked for another key and the script was empty.
            mql::viewFile(s, name);
        } catch (const mql::pc::ScriptExhausted&) {
            return false;
        }
        return true;
    }
    std::string row(int r) const { return mql::pc::screenRowText(r); }
    int bells() const { return mql::pc::headless().bells; }
};

TEST_F(PageViewerTest, FrameTitleAndColours) {
    mqltest::writeFile(home / "FIGURE.TXT", "ab\r\ncd\r\n");
    EXPECT_FALSE(view("FIGURE.TXT", {}));
    // The frame rows 1 and 22 enclose the twenty text rows 2 to 21; the title on row 23 lies
    // outside it.
    EXPECT_EQ(row(1), std::string(80, '\xDC'));
    EXPECT_EQ(row(22), std::string(80, '\xDF'));
    EXPECT_EQ(row(2), padded("ab"));
    EXPECT_EQ(row(3), padded("cd"));
    EXPECT_EQ(row(4), padded(""));
    EXPECT_EQ(
        row(23),
        padded("Marqueelab v1.15 By Brackenmoorly     FIGure Viewer     Alt+N to load editor"));
    struct Colour {
        // Both column 1 and `lastCol` are checked. For the title that is 76, its last character,
        // so the colour of the four blanks after it is left open.
        int row, lastCol, fg, bg;
    };
    // The title is 76 characters long.
    for (auto c : std::vector<Colour>{{1, 80, 1, 0},
                                      {2, 80, 15, 1},
                                      {21, 80, 15, 1},
                                      {22, 80, 1, 0},
                                      {23, 76, 14, 0},
                                      {24, 80, 15, 0},
                                      {25, 80, 15, 0}})
        for (int col : {1, c.lastCol}) {
            auto cell = mql::pc::screenCell(c.row, col);
            EXPECT_EQ(cell.fg, c.fg) << c.row << "," << col;
            EXPECT_EQ(cell.bg, c.bg) << c.row << "," << col;
        }
    EXPECT_EQ(mql::pc::screenText().find('\r'), std::string::npos);
}

TEST_F(PageViewerTest, DocumentationTitleOnlyForTheExactName) {
    EXPECT_FALSE(view("MARQLAB.TXT", {}));
    EXPECT_EQ(
        row(23),
        padded("Marqueelab v1.15 By Brackenmoorly     Documentation     Alt+N to load editor"));
    EXPECT_FALSE(view("marqlab.txt", {}));
    // The lower-case name opens as well, but with the ordinary title, so the title test is
    // case-sensitive. The 13 characters from offset 38 are the middle part of the title, which has
    // the same length in both forms.
    EXPECT_EQ(row(23).substr(38, 13), "FIGure Viewer");
}

TEST_F(PageViewerTest, PagingThroughFortyFiveLines) {
    mqltest::writeFile(home / "FIGURE.TXT", numbered(45));
    struct Case {
        std::vector<int> keys;
        int first;
    };
    const std::vector<int> down30(30, k::Down);
    // With 45 lines in 20 rows the last possible top line is 26. Two PgDn go from 1 to 21 and then
    // to 26 instead of 41; PgUp from there gives 6, and a second one stops at 1. In the last case
    // Space leaves the top at 20: it is accepted but moves nothing.
    const std::vector<Case> cases = {
        {{}, 1},
        {{k::Up, k::PgUp}, 1},
        {down30, 26},
        {{k::PgDn}, 21},
        {{k::PgDn, k::PgDn}, 26},
        {{k::PgDn, k::PgDn, k::PgDn}, 26},
        {{k::PgDn, k::PgDn, k::PgUp}, 6},
        {{k::PgDn, k::PgDn, k::PgUp, k::PgUp}, 1},
        {{k::PgDn, k::Up, k::Space}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_FALSE(view("FIGURE.TXT", c.keys));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(row(2 + i), padded("line " + std::to_string(c.first + i)));
        EXPECT_EQ(bells(), 0);
    }
}

TEST_F(PageViewerTest, SidewaysLimits) {
    std::string wide;
    // Neighbouring characters differ, so a view that is off by one column cannot match. The cycle
    // of 90 starts again at '!' and stays within printable ASCII.
    for (int i = 0; i < 100; ++i)
        wide += static_cast<char>('!' + i % 90);
    mqltest::writeFile(home / "FIGURE.TXT", "short\r\n" + wide + "\r\n");
    struct Case {
        std::vector<int> keys;
        int first;
    };
    const std::vector<int> right30(30, k::Right);
    // The longest line is 100 characters, so the last first column is 21, where column 80 shows
    // character 100. 'w' and 'q' act as one step right and left: two 'w' reach 3, and a 'q'
    // returns to 2.
    const std::vector<Case> cases = {
        {{k::End}, 21},
        {right30, 21},
        {{k::CtrlRight}, 21},
        {{k::End, k::Left}, 20},
        {{k::End, k::CtrlLeft}, 1},
        {{k::End, k::Home}, 1},
        {{'w', 'w'}, 3},
        {{'w', 'w', 'q'}, 2},
        {{k::Left, 'q'}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_FALSE(view("FIGURE.TXT", c.keys));
        EXPECT_EQ(row(3), padded(wide.substr(static_cast<size_t>(c.first) - 1, 80)));
    }
    view("FIGURE.TXT", {k::End});
    EXPECT_EQ(row(3)[79], wide[99]); // the last character stands in column 80

    // A line of exactly 80 characters leaves nothing to scroll to, so the three rightward keys
    // must all keep column 1.
    mqltest::writeFile(home / "FIGURE.TXT", std::string(80, 'n') + "\n");
    EXPECT_FALSE(view("FIGURE.TXT", {k::Right, k::CtrlRight, k::End}));
    EXPECT_EQ(row(2), std::string(80, 'n'));
}

TEST_F(PageViewerTest, OnlyCountedLinesAreShown) {
    struct Case {
        std::string content;
        std::vector<std::string> rows;
    };
    // Lines are counted by their line feeds, so "c" stays hidden, unlike in the FIGure window on
    // the main screen. An empty file still opens, with blank rows.
    const std::vector<Case> cases = {
        {"a\nb\nc", {"a", "b", ""}}, // the last line has no line feed
        {"", {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        mqltest::writeFile(home / "FIGURE.TXT", c.content);
        // With so little text no key has anywhere to go, and every one of them must be accepted
        // without a beep or a shift of the view.
        EXPECT_FALSE(view("FIGURE.TXT", {k::Up, k::Down, k::PgUp, k::PgDn, k::Left, k::Right,
                                         k::Home, k::End, k::CtrlLeft, k::CtrlRight}));
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(row(2 + static_cast<int>(i)), padded(c.rows[i]));
        for (int r = 5; r <= 21; ++r)
            EXPECT_EQ(row(r), padded(""));
        EXPECT_EQ(bells(), 0);
    }
}

// The viewer holds viewlines lines (400 by default) and says on its last
// row when the file goes on.
TEST_F(PageViewerTest, HoldsViewLinesAndSaysWhenTheFileIsLonger) {
    struct Case {
        int viewLines, fileLines, lastShown;
        std::string lastRow;
    };
    const std::vector<Case> cases = {
        {400, 450, 400, "Showing the first 400 lines of PREV.TXT"},
        {400, 400, 400, ""},
        {100000, 450, 450, ""},
        {1000, 1200, 1000, "Showing the first 1000 lines of PREV.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewLines) + " " + std::to_string(c.fileLines));
        s.viewLines = c.viewLines;
        mqltest::writeFile(home / "PREV.TXT", numbered(c.fileLines));
        // A hundred PgDn could cover 2000 lines, more than the longest file here, so the view ends
        // at the bottom: for lastShown 400 the top line is 381.
        EXPECT_FALSE(view("PREV.TXT", std::vector<int>(100, k::PgDn)));
        EXPECT_EQ(row(2), padded("line " + std::to_string(c.lastShown - 19)));
        EXPECT_EQ(row(21), padded("line " + std::to_string(c.lastShown)));
        // The notice has row 25 to itself, so the last text row, 21, still shows a line of the
        // file.
        EXPECT_EQ(row(25), padded(c.lastRow));
        if (!c.lastRow.empty()) {
            EXPECT_EQ(mql::pc::screenCell(25, 1).fg, 14);
        }
    }
}

TEST_F(PageViewerTest, UnassignedKeysBeep) {
    mqltest::writeFile(home / "FIGURE.TXT", numbered(3));
    EXPECT_TRUE(view("FIGURE.TXT", {'x', 'a', k::F1, k::Enter, k::Space, 'q', 'w', k::Escape}));
    // 'x', 'a', F1 and Enter make the four beeps. Space, 'q' and 'w' are known keys and stay
    // silent even when nothing moves, and Escape closes the viewer.
    EXPECT_EQ(bells(), 4);
}

TEST_F(PageViewerTest, MissingFileReturnsAtOnce) {
    mql::pc::setColor(7, 1);
    mql::pc::clearScreen();
    mql::pc::print("main screen");
    mql::pc::scriptKey(k::Escape);
    // viewFile is called directly because view() would install a new screen and lose the printed
    // text. The Escape still in the script afterwards shows that no key was read.
    mql::viewFile(s, "FIGURE.TXT");
    EXPECT_EQ(row(1), padded("main screen"));
    EXPECT_EQ(mql::pc::headless().script.size(), 1u);
}

TEST_F(PageViewerTest, AltNRunsTheEditorAndLeaves) {
    mqltest::writeFile(home / "FIGURE.TXT", numbered(3));
    s.textEditor = mqltest::fakeProgram(home.path, "edit.sh", "test -f \"$1\"");
    s.statusMessage.clear();
    EXPECT_TRUE(view("FIGURE.TXT", {k::AltN}));
    EXPECT_EQ(s.statusMessage, "");

    // A figure.txt on disk is what the editor gets, not a new FIGURE.TXT.
    std::filesystem::remove(home / "FIGURE.TXT");
    mqltest::writeFile(home / "figure.txt", numbered(3));
    // This editor writes down the name it receives. Finding edited.txt in `home` also shows that
    // it ran with that directory as its current one.
    s.textEditor = mqltest::fakeProgram(home.path, "edit2.sh", "echo \"$1\" >edited.txt");
    EXPECT_TRUE(view("FIGURE.TXT", {k::AltN}));
    EXPECT_EQ(mqltest::readFile(home / "edited.txt"), "figure.txt\n");
    EXPECT_FALSE(std::filesystem::exists(home / "FIGURE.TXT"));

    s.textEditor = "nosucheditor";
    // Alt+N leaves the viewer even when the editor cannot be started; the reason is passed on in
    // the status message.
    EXPECT_TRUE(view("FIGURE.TXT", {k::AltN}));
    EXPECT_EQ(s.statusMessage, "The text editor specified in MARQLAB.INI could not be found.");
}

} // namespace
