// The FIGure window on the main screen and its scroll keys.
#include <gtest/gtest.h>

#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"
#include "viewers/mini_viewer.hpp"

namespace {

namespace k = mql::pc::keys;

// Line n: "L" and three digits, then a run of letters long enough to scroll.
std::string figureLine(int n) {
    char head[8];
    std::snprintf(head, sizeof head, "L%03d", n);
    std::string line = head;
    // Every line ends up exactly 120 characters long whatever its number, 40 more than the window
    // is wide, so sideways offsets change what is seen.
    for (int i = 0; line.size() < 120; ++i)
        line += static_cast<char>('a' + i % 26);
    return line;
}

// `end` follows every line, the last included; a test wanting an unfinished last line appends it
// itself.
std::string figureFile(int lines, const std::string& end = "\n") {
    std::string text;
    for (int n = 1; n <= lines; ++n)
        text += figureLine(n) + end;
    return text;
}

std::string padded(std::string s) {
    // Screen rows are compared at their full 80 columns, so blanks are part of the expectation;
    // resize would also cut a longer string.
    s.resize(80, ' ');
    return s;
}

std::string shown(const std::string& line, int column) {
    // Columns count from 1. Column 100 of a 120-character line leaves 21 characters and 59 blanks,
    // while column 200 lies past the end and gives a blank row; the check keeps substr from
    // throwing there.
    return padded(column <= static_cast<int>(line.size()) ? line.substr(column - 1, 80) : "");
}

// `home` comes before `s` because the state is built from it. The screen is cleared in colour 7 on
// 1 so that tests can tell the window's own colours from what was there before.
struct MiniViewerTest : ::testing::Test {
    mqltest::Home home;
    mql::AppState s = mqltest::startedState(home);
    void SetUp() override {
        mql::pc::installHeadless();
        mql::pc::setColor(7, 1);
        mql::pc::clearScreen();
    }
    void draw() { mql::drawFigureWindow(s, 1, 8, 80, 13, s.scrollColumn, s.scrollLine); }
};

TEST_F(MiniViewerTest, ShowsFourteenRowsFromTheOffsets) {
    mqltest::writeFile(home / "FIGURE.TXT", figureFile(30));
    struct Case {
        double column, line;
    };
    for (auto c : std::vector<Case>{{1, 1}, {5, 3}, {100, 20}, {200, 1}}) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.line));
        mql::drawFigureWindow(s, 1, 8, 80, 13, c.column, c.line);
        EXPECT_FALSE(s.figureChanged);
        EXPECT_EQ(mql::pc::screenRowText(8), padded(""));
        for (int r = 0; r < 14; ++r) {
            int n = static_cast<int>(c.line) + r;
            std::string expected =
                n <= 30 ? shown(figureLine(n), static_cast<int>(c.column)) : padded("");
            EXPECT_EQ(mql::pc::screenRowText(9 + r), expected) << "row " << 9 + r;
        }
        for (int r = 8; r <= 22; ++r)
            for (int col = 1; col <= 80; col += 79) {
                auto cell = mql::pc::screenCell(r, col);
                EXPECT_EQ(cell.fg, 15);
                EXPECT_EQ(cell.bg, 1);
            }
        EXPECT_EQ(mql::pc::screenRowText(23), padded("")); // below the window
        EXPECT_EQ(mql::pc::screenCell(23, 1).bg, 1);
    }
}

TEST_F(MiniViewerTest, CrLfAndBareLineFeedsLookTheSame) {
    std::string lf, crlf;
    for (const char* end : {"\n", "\r\n"}) {
        // The flag is set again for each ending, or the second pass would redraw the first file's
        // lines from memory.
        s.figureChanged = true;
        mqltest::writeFile(home / "FIGURE.TXT", figureFile(5, end) + "last without LF");
        draw();
        std::string rows;
        for (int r = 9; r <= 22; ++r)
            rows += mql::pc::screenRowText(r) + "\n";
        (std::string(end) == "\n" ? lf : crlf) = rows;
    }
    EXPECT_EQ(lf, crlf);
    EXPECT_EQ(lf.find('\r'), std::string::npos);
    // Five full lines fill rows 9 to 13, so the sixth, without a line feed, must still appear on
    // row 14.
    EXPECT_EQ(mql::pc::screenRowText(14), padded("last without LF"));
}

TEST_F(MiniViewerTest, ReloadsOnlyWhenTheFigureChanged) {
    mqltest::writeFile(home / "FIGURE.TXT", "old\n");
    draw();
    // The file changes but the flag does not, so the next draw must keep showing the text already
    // held. Setting the flag is how other code announces a new FIGure.
    mqltest::writeFile(home / "FIGURE.TXT", "new\n");
    draw();
    EXPECT_EQ(mql::pc::screenRowText(9), padded("old"));
    s.figureChanged = true;
    draw();
    EXPECT_EQ(mql::pc::screenRowText(9), padded("new"));
    EXPECT_FALSE(s.figureChanged);
}

// "Please wait..." reaches the terminal only for a FIGure that takes a
// moment to read; either way it is gone once the FIGure is drawn.
TEST_F(MiniViewerTest, TheWaitNoticeIsShownOnlyForABigFigure) {
    struct Case {
        size_t lines;
        int presents;
    };
    // At 121 bytes a line, 30 lines make 3,630 bytes and 10,000 make 1,210,000. The count of
    // presents is compared with its value just before drawing, so earlier ones do not matter.
    for (auto c : std::vector<Case>{{30, 0}, {10'000, 1}}) {
        SCOPED_TRACE(c.lines);
        mqltest::writeFile(home / "FIGURE.TXT", figureFile(static_cast<int>(c.lines)));
        s.figureChanged = true;
        const int before = mql::pc::headless().presents;
        draw();
        EXPECT_EQ(mql::pc::headless().presents - before, c.presents);
        EXPECT_EQ(mql::pc::screenRowText(8), padded(""));
        EXPECT_EQ(mql::pc::screenRowText(9), shown(figureLine(1), 1));
    }
}

TEST_F(MiniViewerTest, NoFigureLeavesTheWindowBlankAndProbesAgain) {
    mqltest::writeFile(home / "FIGURE.TXT", "old\n");
    draw();
    std::filesystem::remove(home / "FIGURE.TXT");
    s.figureChanged = true;
    draw();
    // A draw that finds no file leaves the flag set, so the next draw looks again without being
    // told. The file then returns under a lower-case name, which must be found as well.
    EXPECT_TRUE(s.figureChanged);
    for (int r = 8; r <= 21; ++r)
        EXPECT_EQ(mql::pc::screenRowText(r), padded("")) << r;
    mqltest::writeFile(home / "figure.txt", "back\n");
    draw();
    EXPECT_FALSE(s.figureChanged);
    EXPECT_EQ(mql::pc::screenRowText(9), padded("back"));
}

TEST_F(MiniViewerTest, ScrollKeysMoveAndClamp) {
    mqltest::writeFile(home / "FIGURE.TXT", figureFile(400));
    draw();
    struct Case {
        double column, line;
        int key;
        double wantColumn, wantLine;
    };
    // Up and Left stop at 1 and Down at 350, but Right has no such stop here: 500 becomes 501
    // though lines are 120 wide, and the row is simply blank.
    const std::vector<Case> cases = {
        {1, 1, k::Up, 1, 1},   {1, 1, k::Left, 1, 1},     {1, 1, k::Down, 1, 2},
        {4, 1, k::Left, 3, 1}, {1, 350, k::Down, 1, 350}, {500, 1, k::Right, 501, 1},
        {1, 10, k::Up, 1, 9},  {7, 9, k::CtrlHome, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(mql::pc::describeKey(c.key) + " from " + std::to_string(c.line));
        s.scrollColumn = c.column;
        s.scrollLine = c.line;
        // A known message beforehand shows that CtrlHome replaces it and the other keys leave it
        // alone.
        s.statusMessage = "pending";
        mql::handleScrollKey(s, c.key);
        EXPECT_EQ(s.scrollColumn, c.wantColumn);
        EXPECT_EQ(s.scrollLine, c.wantLine);
        EXPECT_EQ(s.statusMessage, c.key == k::CtrlHome ? "Viewer Quick-Reset" : "pending");
        int first = static_cast<int>(c.wantLine);
        // There is no draw() after the key, so handleScrollKey must have redrawn the window
        // itself, even where the offset stayed put.
        EXPECT_EQ(mql::pc::screenRowText(9),
                  shown(figureLine(first), static_cast<int>(c.wantColumn)));
    }
    // At the lowest offset the window ends at line 363.
    s.scrollColumn = 1;
    s.scrollLine = 350;
    mql::handleScrollKey(s, k::Down);
    EXPECT_EQ(mql::pc::screenRowText(22), shown(figureLine(363), 1));
    // Keys pressed at a limit are ignored silently.
    EXPECT_EQ(mql::pc::headless().bells, 0);
}

// A FIGure longer than viewlines says so on the window's last row; the
// lowest offset is 50 lines short of the limit.
TEST_F(MiniViewerTest, ALongerFigureSaysHowMuchIsHeld) {
    struct Case {
        int viewLines, fileLines;
        double lastOffset;
        std::string lastRow; // empty: the FIGure's own line
    };
    const std::vector<Case> cases = {
        {400, 450, 350, "Showing the first 400 lines of FIGURE.TXT"},
        {400, 400, 350, ""},
        {1000, 1200, 950, "Showing the first 1000 lines of FIGURE.TXT"},
        {100000, 1200, 99950, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewLines) + " " + std::to_string(c.fileLines));
        s.viewLines = c.viewLines;
        mqltest::writeFile(home / "FIGURE.TXT", figureFile(c.fileLines));
        s.figureChanged = true;
        s.scrollColumn = s.scrollLine = 1;
        draw();
        EXPECT_EQ(mql::pc::screenRowText(22),
                  c.lastRow.empty() ? shown(figureLine(14), 1) : padded(c.lastRow));
        // An offset far past the end must be pulled back to the limit, not merely kept from
        // growing.
        s.scrollLine = 1e9;
        mql::handleScrollKey(s, k::Down);
        EXPECT_EQ(s.scrollLine, c.lastOffset);
    }
}

TEST_F(MiniViewerTest, WithoutScrollViewOnlyTheOffsetsChange) {
    s.scrollView = false;
    mqltest::writeFile(home / "FIGURE.TXT", "fig\n");
    mql::pc::locate(9, 1);
    mql::pc::print("captured row");
    s.scrollColumn = 5;
    s.scrollLine = 6;
    mql::handleScrollKey(s, k::CtrlHome);
    EXPECT_EQ(s.scrollColumn, 1);
    EXPECT_EQ(s.scrollLine, 1);
    EXPECT_EQ(s.statusMessage, "Viewer Quick-Reset");
    // The row printed beforehand survives and the flag stays set, so with scrollView off the key
    // neither draws nor reads the file, yet still resets both offsets and reports it.
    EXPECT_EQ(mql::pc::screenRowText(9), padded("captured row"));
    EXPECT_TRUE(s.figureChanged);
}

} // namespace
