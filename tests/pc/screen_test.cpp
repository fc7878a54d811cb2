#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/screen.hpp"
#include "support/headless.hpp"

using namespace mql::pc;

TEST(Screen, PrintWrapsAtColumn80) {
    installHeadless();
    clearScreen();
    locate(1, 79);
    print("abc");
    EXPECT_EQ(screenChar(1, 79), 'a');
    EXPECT_EQ(screenChar(1, 80), 'b');
    EXPECT_EQ(screenChar(2, 1), 'c');
}

TEST(Screen, TeletypeControlsAndWrap) {
    auto& h = installHeadless();
    clearScreen();
    teletype("abc\rX\n\tT\bU\x07");
    EXPECT_EQ(screenRowText(1).substr(0, 3), "Xbc");
    EXPECT_EQ(screenRowText(2).substr(0, 9), "        U");
    EXPECT_EQ(h.bells, 1);
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorCol(), 10);

    // Eighty characters fill the row and the next text starts on the next one.
    locate(3, 1);
    teletype(std::string(80, '=') + "next");
    EXPECT_EQ(screenRowText(3), std::string(80, '='));
    EXPECT_EQ(screenRowText(4).substr(0, 4), "next");

    // A tab near the end of the row goes on to the next row.
    locate(6, 75);
    teletype("\tZ");
    EXPECT_EQ(screenChar(7, 1), 'Z');
    // Backspace stops at column 1.
    locate(8, 1);
    teletype("\b\bQ");
    EXPECT_EQ(screenChar(8, 1), 'Q');
    // Other control bytes show as their glyphs.
    locate(9, 1);
    teletype(std::string("\x01\x1b", 2));
    EXPECT_EQ(screenChar(9, 1), U'\u263A');
    EXPECT_EQ(screenChar(9, 2), U'\u2190');
}

TEST(Screen, TeletypeScrollsAtRow25) {
    installHeadless();
    setColor(7, 1);
    clearScreen();
    locate(1, 1);
    teletype("top\n");
    locate(25, 1);
    teletype("last\nnew");
    EXPECT_EQ(screenRowText(1).substr(0, 3), "   "); // "top" scrolled away
    EXPECT_EQ(screenRowText(24).substr(0, 4), "last");
    EXPECT_EQ(screenRowText(25).substr(0, 3), "new");
    EXPECT_EQ(screenCell(25, 80).bg, 1); // the new row in the current colours
    EXPECT_EQ(cursorRow(), 25);
}

TEST(Screen, PaletteRegister7SetTo0ShowsLightGreyAsBlack) {
    installHeadless();
    setColor(7, 1);
    clearScreen();
    print("grey");
    setColor(15, 7);
    print("W");
    setPalette(7, 0);
    EXPECT_EQ(shownCell(screen(), 1, 1), (Cell{'g', 0, 1}));
    EXPECT_EQ(shownCell(screen(), 1, 5), (Cell{'W', 15, 0})); // a grey background too
    EXPECT_EQ(screenCell(1, 1), (Cell{'g', 7, 1}));           // the cell itself keeps colour 7
    setPalette(7, 7);
    EXPECT_EQ(shownCell(screen(), 1, 1), (Cell{'g', 7, 1}));
}

// With Unicode text on, each character takes the columns wcwidth gives it.
// Each case prints at row 1 from `col` (within `width` columns when given)
// and reads the row back as UTF-8 and cell by cell ('+' marks a wide
// character's second cell).
TEST(Screen, UnicodeCells) {
    struct Case {
        const char* name;
        int col;
        int width; // 0: printText, else printTextIn
        std::string text;
        std::string row;   // columns col to col+9, as UTF-8
        std::string cells; // the same columns: 'w' wide, '+' its second cell, '.' other
        int cursorCol;
    };
    const std::vector<Case> cases = {
        {"ASCII", 1, 0, "abc", "abc       ", "..........", 4},
        {"wide takes two cells", 1, 0, "\u65E5\u672Cx", "\u65E5\u672Cx     ", "w+w+......", 6},
        {"combining mark joins the character before", 1, 0, "e\u0301x", "e\u0301x        ",
         "..........", 3},
        {"mark after a wide character", 1, 0, "\u65E5\u0301", "\u65E5\u0301        ", "w+........",
         3},
        {"a character wcwidth refuses shows as ?", 1, 0, "a\u0378b", "a?b       ", "..........", 4},
        {"Cyrillic and box drawing one column each", 1, 0, "\u041F\u250F\u2501",
         "\u041F\u250F\u2501       ", "..........", 4},
        {"cut at the window's edge", 1, 5, "ab\u65E5\u672C", "ab\u65E5      ", "..w+......", 6},
        {"a wide character that would cross the edge is a blank", 1, 4, "abc\u65E5", "abc       ",
         "..........", 5},
    };
    installHeadless();
    setUnicodeText(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setColor(7, 0);
        clearScreen();
        locate(1, c.col);
        if (c.width == 0)
            printText(c.text);
        else
            printTextIn(c.text, c.width);
        EXPECT_EQ(screenRowUtf8(1, c.col, c.col + 9), c.row);
        std::string cells;
        for (int col = c.col; col < c.col + 10; ++col) {
            const char32_t ch = screenChar(1, col);
            cells += ch == kWideRest                                     ? '+'
                     : (col < 80 && screenChar(1, col + 1) == kWideRest) ? 'w'
                                                                         : '.';
        }
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(cursorCol(), c.cursorCol);
    }
    setUnicodeText(false);
}

TEST(Screen, WideCharactersNeverSplit) {
    installHeadless();
    setUnicodeText(true);
    clearScreen();
    // One that would start in column 80 goes to the next row; the cell stays blank.
    locate(1, 80);
    printText("\u65E5");
    EXPECT_EQ(screenChar(1, 80), U' ');
    EXPECT_EQ(screenChar(2, 1), U'\u65E5');
    EXPECT_EQ(screenChar(2, 2), kWideRest);
    // Overwriting either half blanks the other.
    locate(2, 2);
    print("x");
    EXPECT_EQ(screenRowUtf8(2, 1, 3), " x ");
    locate(3, 1);
    printText("\u65E5\u672C");
    locate(3, 1);
    print("y");
    EXPECT_EQ(screenRowUtf8(3, 1, 4), "y \u672C");
    blankCells(3, 4, 1);
    EXPECT_EQ(screenRowUtf8(3, 1, 4), "y   ");
    // Read back in the code page, a character it lacks is '?'.
    EXPECT_EQ(screenRowText(2).substr(0, 3), " x ");
    locate(4, 1);
    printText("\u041F\u00E9");
    EXPECT_EQ(screenRowText(4).substr(0, 2), "?\x82");
    setUnicodeText(false);
}

// Without Unicode text every character is one cell: a code page one as itself,
// any other as '?', as the screen always showed them.
TEST(Screen, CodePageTextOneCellEach) {
    installHeadless();
    clearScreen();
    printText("\u65E5\u00E9\u0301\u2665x");
    EXPECT_EQ(screenRowUtf8(1, 1, 6), "?\u00E9?\u2665x ");
    EXPECT_EQ(cursorCol(), 6);
    EXPECT_EQ(textColumns("\u65E5\u0301ab"), 4);
}

// A file's line as the viewers show it: whole UTF-8 as its characters, any
// other line byte by byte in the code page; controls as their glyphs.
TEST(Screen, LinesOfAFile) {
    installHeadless();
    struct Case {
        bool unicode;
        std::string line, shown;
    };
    const std::vector<Case> cases = {
        {true, "\xE2\x94\x8F\xE2\x94\x81\xE2\x94\x93 \xD0\x96", "\u250F\u2501\u2513 \u0416"},
        {false, "\xE2\x94\x8C\xE2\x94\x81 \xD0\x96", "\u250C? ?"},
        {true, "caf\xE9\x01", "caf\u0398\u263A"},
        {false, "a\tb\r", "a\u25CBb\r"},
    };
    for (const auto& c : cases) {
        setUnicodeText(c.unicode);
        EXPECT_EQ(screenFormOfLine(c.line), c.shown) << c.line;
    }
    setUnicodeText(true);
    EXPECT_EQ(columnSlice("a\u65E5b\u672Cc", 3, 3), " b ");
    EXPECT_EQ(columnSlice("a\u65E5b", 1, 2), "a ");
    setUnicodeText(false);
}
