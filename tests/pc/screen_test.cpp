#include <gtest/gtest.h>

#include "pc/screen.hpp"
#include "support/headless.hpp"

using namespace mql::platform;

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
