// The recipe parser and the colour of each cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/colour_recipe.hpp"
#include "paint/figure_paint.hpp"
#include "paint/screen_paint.hpp"

namespace {

using mql::paint::Colour;
using mql::paint::ColourRecipe;
using mql::paint::parseColourRecipe;
using mql::paint::Rgb;

TEST(ColourRecipe, FormsParse) {
    // The marks for "none" and "RGB" are negative because names count from 0, which is black:
    // "none on black" expects a background of 0.
    struct Case {
        const char* text;
        ColourRecipe::Kind kind;
        size_t stops;
        char direction;
        int firstNamed; // -1: an RGB stop, -2: no stop
        int background; // the background's name, -1 RGB, -2 none
    };
    // Case and outer blanks do not matter, and "bright" adds 8 to the name that follows: red 1
    // becomes 9, cyan 6 becomes 14. "bright blue" is therefore one stop, and the direction stays
    // 'h' where none is given.
    const Case cases[] = {
        {"", ColourRecipe::None, 0, 'h', -2, -2},
        {"  none ", ColourRecipe::None, 0, 'h', -2, -2},
        {"red", ColourRecipe::Solid, 1, 'h', 1, -2},
        {"Bright Red", ColourRecipe::Solid, 1, 'h', 9, -2},
        {"brightwhite", ColourRecipe::Solid, 1, 'h', 15, -2},
        {"#FF8800", ColourRecipe::Solid, 1, 'h', -1, -2},
        {"rainbow", ColourRecipe::Rainbow, 0, 'h', -2, -2},
        {"METAL on blue", ColourRecipe::Metal, 0, 'h', -2, 4},
        {"#ff0000 #0000ff", ColourRecipe::Gradient, 2, 'h', -1, -2},
        {"red green blue yellow v", ColourRecipe::Gradient, 4, 'v', 1, -2},
        {"#ff0000 bright blue d on #102030", ColourRecipe::Gradient, 2, 'd', -1, -1},
        {"none on black", ColourRecipe::None, 0, 'h', -2, 0},
        {"on bright cyan", ColourRecipe::None, 0, 'h', -2, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parseColourRecipe(c.text);
        // An assertion and not an expectation, since the lines below reach into the result.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->stops.size(), c.stops);
        EXPECT_EQ(r->direction, c.direction);
        if (c.firstNamed != -2) {
            EXPECT_EQ(r->stops.at(0).named, c.firstNamed);
        }
        if (c.background == -2)
            EXPECT_FALSE(r->background.has_value());
        else
            EXPECT_EQ(r->background.value().named, c.background);
    }
    EXPECT_EQ(parseColourRecipe("#ff8800")->stops[0].rgb, (Rgb{0xff, 0x88, 0x00}));
}

TEST(ColourRecipe, ErrorsParseToNothing) {
    // The rules these break: a hex colour has a # and six hex digits, a direction needs a gradient
    // and comes once, four stops are the most, "on" takes exactly one colour, and none and rainbow
    // stand without stops.
    for (const char* bad :
         {"purple", "#ff00", "#ff00001", "#gg0000", "ff0000", "red h", "h", "red blue x",
          "#000000 #111111 #222222 #333333 #444444", "rainbow v", "rainbow red", "on", "red on",
          "red on rainbow", "red on red blue", "none red", "bright", "red blue h v"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseColourRecipe(bad).has_value());
    }
}

mql::paint::PaintedFigure painted(const char* recipe, std::vector<std::string> rows) {
    return mql::paint::paintRows(parseColourRecipe(recipe).value(), std::move(rows));
}

TEST(FigurePaint, BlanksStayUncolouredUnlessABackgroundIsAsked) {
    auto f = painted("red", {" /\\ ", "    "});
    // Cells are indexed by row, then column. In this row the marks sit in columns 1 and 2, with a
    // blank on each side.
    EXPECT_FALSE(f.cells[0][0].fg);
    EXPECT_EQ(f.cells[0][1].fg->named, 1);
    EXPECT_FALSE(f.cells[0][3].fg);
    EXPECT_FALSE(f.cells[1][2].fg);
    EXPECT_FALSE(f.cells[0][1].bg);

    auto b = painted("red on blue", {" /\\ ", "    "});
    EXPECT_EQ(b.cells[1][2].bg->named, 4);
    // With a background, a blank cell gets that colour but still no foreground.
    EXPECT_FALSE(b.cells[1][2].fg);
    EXPECT_EQ(b.cells[0][1].bg->named, 4);
}

TEST(FigurePaint, GradientRunsAcrossTheBoxOfTheNonBlankCells) {
    // Blank margins on every side: the ends sit on the outermost marks.
    auto f = painted("#ff0000 #0000ff", {"        ", "  x  x  ", "   xx x ", "        "});
    // The marks span columns 2 to 6. Measured over the full width of 8 instead, neither end would
    // be a pure stop.
    EXPECT_EQ(f.cells[1][2].fg->rgb, (Rgb{255, 0, 0}));
    EXPECT_EQ(f.cells[2][6].fg->rgb, (Rgb{0, 0, 255}));
    int lastRed = 256, lastBlue = -1;
    for (int c = 2; c <= 6; ++c) {
        // Goes down each column before moving right, so the order is checked across both rows
        // together; marks in one column may share a colour.
        for (int r : {1, 2}) {
            const auto& cell = f.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (!cell.fg) continue;
            EXPECT_LE(cell.fg->rgb.r, lastRed) << c;
            EXPECT_GE(cell.fg->rgb.b, lastBlue) << c;
            lastRed = cell.fg->rgb.r;
            lastBlue = cell.fg->rgb.b;
        }
    }
    // Vertical and diagonal: the top (or top left) mark is the first stop.
    auto v = painted("#000000 #ffffff v", {"x", "x", "x"});
    EXPECT_EQ(v.cells[0][0].fg->rgb, (Rgb{0, 0, 0}));
    // Halfway between 0 and 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(v.cells[1][0].fg->rgb, (Rgb{128, 128, 128}));
    EXPECT_EQ(v.cells[2][0].fg->rgb, (Rgb{255, 255, 255}));
    auto d = painted("#000000 #00ff00 #ffffff d", {"x  ", "  x"});
    EXPECT_EQ(d.cells[0][0].fg->rgb, (Rgb{0, 0, 0}));
    // The opposite corners of the box take the first and the last of the three stops.
    EXPECT_EQ(d.cells[1][2].fg->rgb, (Rgb{255, 255, 255}));
    // A single mark takes the first stop rather than dividing by nothing.
    EXPECT_EQ(painted("#123456 #ffffff", {" x "}).cells[0][1].fg->rgb, (Rgb{0x12, 0x34, 0x56}));
}

TEST(FigurePaint, RainbowCyclesAndWideCharactersTakeTwoColumns) {
    auto f = painted("rainbow", {"xxxxxxx"});
    // The cycle is six columns long, so column 6 is back at the colour of column 0, and neighbours
    // differ.
    EXPECT_EQ(f.cells[0][0].fg, f.cells[0][6].fg);
    for (size_t c = 1; c < 6; ++c)
        EXPECT_NE(f.cells[0][c].fg, f.cells[0][c - 1].fg) << c;
    // "日" is two columns, "e" plus a combining acute one.
    auto w = painted("#ff0000 #0000ff", {"\xE6\x97\xA5"
                                         "e\xCC\x81x"});
    // Two columns, one and one make 4, which puts x in cell 3. The literal is split before the e,
    // which would otherwise be read as a hex digit of \xA5.
    EXPECT_EQ(w.columns, 4);
    EXPECT_EQ(w.cells[0][0].fg, w.cells[0][1].fg);
    EXPECT_EQ(w.cells[0][3].fg->rgb, (Rgb{0, 0, 255}));
}

TEST(ScreenPaint, NearestOfTheSixteenAndNeverTheWindowsOwnColour) {
    auto p = mql::paint::screenPaint("#ff0000 #0000ff", {"xx  xx"}, 1);
    // The screen's numbers are not those of the recipe: here red is 4 and blue 1, the reverse of
    // the parser's names.
    EXPECT_EQ(p.fg[0][0], 4); // red
    // One fifth of the way along, the colour is about (204, 0, 51), still nearest to red.
    EXPECT_EQ(p.fg[0][1], 4);
    EXPECT_EQ(p.fg[0][2], -1);
    EXPECT_EQ(p.fg[0][5], 9); // blue on the blue window shows as light blue
    EXPECT_TRUE(mql::paint::screenPaint("none", {"xx"}, 1).fg.empty());
    // A recipe that does not parse paints nothing, just like "none", and raises no error.
    EXPECT_TRUE(mql::paint::screenPaint("no such", {"xx"}, 1).fg.empty());
    EXPECT_EQ(mql::paint::screenPaint("red on white", {"x "}, 1).bg[0][1], 7);
    // Coloured as the viewers show a row: whole UTF-8 as its characters,
    // other bytes a code page glyph a column.
    auto utf8Row = mql::paint::screenPaint("#ff0000 #0000ff", {"\xDB\xB0x"}, 1);
    // \xDB\xB0 is a valid two-byte character of one column, so the row has two cells.
    ASSERT_EQ(utf8Row.fg[0].size(), 2u);
    EXPECT_EQ(utf8Row.fg[0][1], 9);
    auto blocks = mql::paint::screenPaint("#ff0000 #0000ff", {"\xDB\xDBx"}, 1);
    // A second \xDB cannot continue the first, so the bytes are not UTF-8 and each takes a column.
    ASSERT_EQ(blocks.fg[0].size(), 3u);
    EXPECT_EQ(blocks.fg[0][2], 9);
}

} // namespace
