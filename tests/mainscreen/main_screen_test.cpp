/*
 * Redraws the main screen from a prepared state and compares it cell by cell with the 80 by 25
 * layout. Rows 1 to 3 hold the header, 4 to 7 the text lines and 9 to 23 the captured FIGure,
 * while messages use row 24 or start on row 23. Parts are drawn over one another, so several tests
 * check what is left of the earlier one. A redraw also uses up the status message, so a test has
 * to set it again before each redraw that should show one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "mainscreen/main_screen.hpp"
#include "pc/mouse.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

// The viewer is off and the message is empty, so a test sees only what it puts into the state
// itself.
struct MainScreenTest : ::testing::Test {
    mqltest::Home home;
    AppState s;
    void SetUp() override {
        installHeadless();
        s = mqltest::startedState(home);
        s.scrollView = false; // the captured rows: no viewer involved
        s.statusMessage.clear();
    }
};

std::string padTo(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// Columns [from, to] of a row.
std::string cols(int row, int from, int to) {
    // Both ends are included and count from 1: cols(2, 1, 18) takes 18 characters from index 0.
    return screenRowText(row).substr(static_cast<size_t>(from - 1),
                                     static_cast<size_t>(to - from + 1));
}

void expectColours(int row, int from, int to, int fg, int bg) {
    for (int col = from; col <= to; ++col) {
        // Names the cell in a failure, as one call may compare a whole row.
        SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
        EXPECT_EQ(screenCell(row, col).fg, fg);
        EXPECT_EQ(screenCell(row, col).bg, bg);
    }
}

} // namespace

TEST_F(MainScreenTest, HeaderCellForCell) {
    s.fonts.entries = {{"banner", ""}, {"big", ""}, {"standard", ""}};
    // The index counts from 0 and the header shows it unchanged, so the third font appears as
    // "standard, 2".
    s.fontIndex = 2;
    MainScreenRedraw(s);
    const std::string rule(4, '\xC4');
    // The title is 4 + 29 + 4 = 37 characters from column 32, so it ends in column 68, the last
    // one checked for colour 14 below.
    EXPECT_EQ(screenRowText(1), padTo(padTo("Font:  standard, 2 ", 31) + rule +
                                          " Marqueelab by Brackenmoorly " + rule,
                                      80));
    EXPECT_EQ(screenRowText(2),
              padTo(padTo("Justify:  Left   ", 31) + "Alt+G process FIGure  Alt+W set width", 80));
    EXPECT_EQ(screenRowText(3),
              padTo(padTo("Text:", 31) + "  ESC to quit   F1 for further help  ", 80));

    // The first letter of each label is brighter than the rest, as the one to press with Alt: F, J
    // and T.
    expectColours(1, 1, 1, 15, 1);
    expectColours(1, 2, 6, 7, 1);
    // The value's field is as long as its text, here 13 cells from column 7 to 19, and the next
    // cell is back in the screen's own colours.
    expectColours(1, 7, 19, 0, 7); // " standard, 2 "
    expectColours(1, 20, 31, 15, 1);
    expectColours(2, 1, 1, 15, 1);
    expectColours(2, 2, 9, 7, 1);
    expectColours(2, 10, 17, 0, 7);
    expectColours(2, 18, 31, 15, 1);
    expectColours(3, 1, 1, 15, 1);
    expectColours(3, 2, 5, 7, 1);
    expectColours(3, 6, 31, 15, 1);
    for (int row = 1; row <= 3; ++row) {
        expectColours(row, 32, 68, 14, 1);
        expectColours(row, 69, 80, 15, 1);
    }
    for (int row = 4; row <= 7; ++row)
        expectColours(row, 1, 80, 0, 7);
    expectColours(8, 1, 80, 15, 1);
    expectColours(25, 1, 80, 15, 1);
    EXPECT_FALSE(screen().cursorVisible);
    EXPECT_EQ(screen().fg, 7); // the loop goes on in 7 on 1
    EXPECT_EQ(screen().bg, 1);
}

TEST_F(MainScreenTest, JustificationFieldsAreEightCellsWide) {
    const char* fields[] = {" Left   ", " Right  ", " Middle "};
    // Middle comes first and the shorter Left after it, so a field without its padding would leave
    // letters behind. The label's 9 characters, the 8 of the field and one blank make the 18
    // columns compared.
    for (int j : {2, 0, 1}) {
        s.justification = j;
        MainScreenRedraw(s);
        EXPECT_EQ(cols(2, 1, 18), std::string("Justify: ") + fields[j] + " ");
    }
}

TEST_F(MainScreenTest, StatusMessageRule) {
    struct Case {
        const char* name;
        mql::StatusMessage message;
        std::string row23, row24, row25 = "";
    };
    const std::string captured15 = "captured line fifteen";
    // A single line goes on row 24 and is cut to 79, one short of the width. Two lines start on
    // row 23 and run on: 85 characters fill row 23 and put 5 on row 24, which moves "ok" to row
    // 25.
    const std::vector<Case> cases = {
        {"empty leaves the FIGure area", "", captured15, ""},
        {"one line", "Welcome to Marqueelab!", captured15, "Welcome to Marqueelab!"},
        {"cut to 79", std::string(100, 'x'), captured15, std::string(79, 'x')},
        {"a second row makes two lines from row 23",
         {"No text entered on the top line!", "Press ALT+T to enter text."},
         "No text entered on the top line!",
         "Press ALT+T to enter text."},
        {"two lines are not cut",
         {std::string(85, 'y'), "ok"},
         std::string(80, 'y'),
         std::string(5, 'y'),
         "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 14 is the fifteenth captured line, drawn on row 9 + 14 = 23. That is where a
        // two-line message begins, so row 23 shows which of the two won.
        s.capturedLines[14] = captured15;
        s.statusMessage = c.message;
        MainScreenRedraw(s);
        EXPECT_EQ(screenRowText(23), padTo(c.row23, 80));
        EXPECT_EQ(screenRowText(24), padTo(c.row24, 80));
        EXPECT_EQ(screenRowText(25), padTo(c.row25, 80));
        EXPECT_EQ(s.statusMessage, "");
        expectColours(24, 1, 80, 15, 1);
    }
    // Shown once: the next redraw has a blank status line.
    s.statusMessage = "once";
    MainScreenRedraw(s);
    MainScreenRedraw(s);
    EXPECT_EQ(screenRowText(24), padTo("", 80));
}

// A message far too long for rows 23 to 25 must not scroll the header away.
TEST_F(MainScreenTest, OverlongTwoLineMessageNeverScrolls) {
    // The second text alone needs 300 / 80, nearly four rows, and only rows 24 and 25 are left for
    // it. Row 25 ends up full, and "Font:" must still be on row 1.
    s.statusMessage = {"Could not process FIGure - an error occured", std::string(300, 'e')};
    MainScreenRedraw(s);
    EXPECT_EQ(cols(1, 1, 5), "Font:");
    EXPECT_EQ(screenRowText(23), padTo("Could not process FIGure - an error occured", 80));
    EXPECT_EQ(screenRowText(25), std::string(80, 'e'));
}

TEST_F(MainScreenTest, TextLinesRunOnAndAreOverwrittenByTheNext) {
    s.textLines = {std::string(100, 'a'), "bb", "", std::string(20, 'd')};
    MainScreenRedraw(s);
    EXPECT_EQ(screenRowText(4), std::string(80, 'a'));
    EXPECT_EQ(screenRowText(5), "bb" + std::string(18, 'a') + std::string(60, ' '));
    EXPECT_EQ(screenRowText(6), std::string(80, ' '));
    EXPECT_EQ(screenRowText(7), padTo(std::string(20, 'd'), 80));
    expectColours(5, 1, 80, 0, 7);
}

TEST_F(MainScreenTest, CapturedLinesFillRows9To23) {
    for (int i = 0; i < 15; ++i)
        s.capturedLines[static_cast<size_t>(i)] = "line " + std::to_string(i + 1);
    MainScreenRedraw(s);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(screenRowText(9 + i), padTo("line " + std::to_string(i + 1), 80));
    expectColours(9, 1, 80, 15, 1);
    // The row between the text lines and the FIGure stays blank even when all fifteen lines are
    // filled.
    EXPECT_EQ(screenRowText(8), std::string(80, ' '));
}
