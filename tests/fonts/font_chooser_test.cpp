#include "fonts/font_chooser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "startup/figlet_check.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"
#include "support/zip_font.hpp"

namespace {

using namespace mql;
namespace keys = mql::pc::keys;
namespace fs = std::filesystem;

AppState stateWith(const std::vector<std::string>& names, int fontIndex, bool mouse = false) {
    pc::installHeadless();
    AppState s;
    s.fontIndex = fontIndex;
    for (const auto& n : names) {
        s.fonts.entries.push_back({n, "fonts/" + n});
    }
    s.mousePresent = mouse && resetMouse();
    return s;
}

std::vector<std::string> numbered(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("font" + std::to_string(i));
    return names;
}

// Runs the chooser until it ends or the script runs out (then it is still open).
bool runChooser(AppState& s) {
    try {
        FontChooser(s);
        return true;
    } catch (const pc::ScriptExhausted&) {
        return false;
    }
}

std::string listCells(int row) {
    return pc::screenRowText(row).substr(6, 12);
}

// expected is fontIndex after the keys and a closing Enter.
struct KeyCase {
    int fonts;
    int start;
    std::vector<int> keys;
    int expected;
};

TEST(FontChooser, MovesAndClampsAtBothEnds) {
    const std::vector<KeyCase> cases = {
        {30, 0, {keys::Up}, 0},
        {30, 3, {keys::PgUp}, 0},
        {30, 29, {keys::Down}, 29},
        {30, 25, {keys::PgDn}, 29},
        {30, 2, {keys::Down, keys::Down}, 4},
        {30, 0, {keys::PgDn, keys::PgDn}, 20},
        {30, 25, {keys::PgUp, keys::Up}, 14},
        {30, 0, {keys::Up, keys::Up, keys::Down}, 1}, // no debt below 0
        {1, 0, {keys::Down, keys::PgDn, keys::Up}, 0},
        {30, 40, {}, 29}, // an out-of-range index at entry
    };
    for (const auto& c : cases) {
        AppState s = stateWith(numbered(c.fonts), c.start);
        for (int k : c.keys)
            pc::scriptKey(k);
        pc::scriptKey(keys::Enter);
        ASSERT_TRUE(runChooser(s));
        EXPECT_EQ(s.fontIndex, c.expected) << "from " << c.start;
        EXPECT_EQ(s.statusMessage, "");
    }
}

TEST(FontChooser, LetterJumpsToTheFirstMatchFromTheTop) {
    const std::vector<std::string> names = {"banner", "script",   "shadow", "slant",
                                            "small",  "standard", "term"};
    const std::vector<std::pair<int, int>> cases = {
        {'s', 1}, {'S', 1}, {'b', 0}, {'T', 6}, {'x', 5}, {'7', 5}, {keys::F2, 5},
    };
    for (auto [key, expected] : cases) {
        AppState s = stateWith(names, 5);
        pc::scriptKeys({key, keys::Enter});
        ASSERT_TRUE(runChooser(s));
        EXPECT_EQ(s.fontIndex, expected) << pc::describeKey(key);
    }
}

TEST(FontChooser, EscapeCancelsAndKeepsTheFont) {
    AppState s = stateWith(numbered(10), 4);
    s.statusMessage = "";
    pc::scriptKeys({keys::Down, keys::Down, keys::Escape});
    ASSERT_TRUE(runChooser(s));
    EXPECT_EQ(s.fontIndex, 4);
    EXPECT_EQ(s.statusMessage, "Font selection cancelled");
}

TEST(FontChooser, ShowsElevenRowsFromTheSelectedEntryAndBlanksPastTheEnd) {
    AppState s = stateWith(numbered(30), 25);
    EXPECT_FALSE(runChooser(s));
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(listCells(row), " font" + std::to_string(24 + row) + "     ") << row;
    for (int row = 6; row <= 11; ++row)
        EXPECT_EQ(listCells(row), std::string(12, ' ')) << row;
    EXPECT_EQ(pc::screenChar(1, 19), U'\u2191');
    EXPECT_EQ(pc::screenChar(11, 19), U'\u2193');
    for (int row = 1; row <= 11; ++row) {
        for (int col = 7; col <= 18; ++col) {
            EXPECT_EQ(pc::screenCell(row, col).fg, 0);
            EXPECT_EQ(pc::screenCell(row, col).bg, 7);
        }
    }
    EXPECT_EQ(pc::cursorRow(), 1);
    EXPECT_EQ(pc::cursorCol(), 9 + 6);
}

TEST(FontChooser, ShowsOnlyTheFirstEightCharactersOfALongName) {
    AppState s = stateWith({"abcdefghijkl", "xy"}, 0);
    pc::screen().at(1, 17) = {'#', 15, 1}; // must be cleared by the list box
    EXPECT_FALSE(runChooser(s));
    EXPECT_EQ(listCells(1), " abcdefgh   ");
    EXPECT_EQ(listCells(2), " xy         ");
    EXPECT_EQ(pc::cursorCol(), 9 + 12);
}

// Every key, even one that does nothing, draws the list again.
TEST(FontChooser, RedrawsAfterAnyKey) {
    auto drawingsFor = [](std::initializer_list<int> ks) {
        AppState s = stateWith({"banner", "standard"}, 1);
        pc::scriptKeys(ks);
        auto before = pc::screen().generation;
        EXPECT_FALSE(runChooser(s));
        return pc::screen().generation - before;
    };
    auto none = drawingsFor({});
    EXPECT_GT(drawingsFor({'7'}), none);
    EXPECT_GT(drawingsFor({'x'}), none);
    EXPECT_EQ(drawingsFor({'7', 'x'}) - drawingsFor({'7'}), drawingsFor({'7'}) - none);
}

struct ClickCase {
    int row, col;
    int expected;     // fontIndex afterwards
    bool cancelled;   // ended by the click with the message
    bool endsChooser; // otherwise Enter ends it
};

TEST(FontChooser, MouseAreas) {
    const std::vector<ClickCase> cases = {
        {1, 7, 5, false, true},    // first list row: the selected entry
        {4, 10, 8, false, true},   // three below
        {11, 18, 15, false, true}, // last row, last column
        {1, 19, 4, false, false},  // up arrow
        {11, 19, 6, false, false}, // down arrow
        {5, 6, 5, false, false},   // beside the list: nothing
        {5, 19, 5, false, false},  // arrow column between the arrows: nothing
        {5, 5, 5, true, true},     // left of the list
        {3, 20, 5, true, true},    // right of the arrows
        {12, 10, 5, true, true},   // below the list
        {25, 79, 5, true, true},
    };
    for (const auto& c : cases) {
        AppState s = stateWith(numbered(30), 5, true);
        pc::scriptClick(c.row, c.col);
        if (!c.endsChooser) pc::scriptKey(keys::Enter);
        ASSERT_TRUE(runChooser(s)) << c.row << "," << c.col;
        EXPECT_EQ(s.fontIndex, c.expected) << c.row << "," << c.col;
        EXPECT_EQ(s.statusMessage, c.cancelled ? "Font selection cancelled" : "")
            << c.row << "," << c.col;
        EXPECT_TRUE(pc::headless().script.empty()) << c.row << "," << c.col;
    }
}

TEST(FontChooser, ClickOnABlankRowPastTheEndSelectsTheLastEntry) {
    AppState s = stateWith(numbered(30), 25, true);
    pc::scriptClick(9, 12);
    ASSERT_TRUE(runChooser(s));
    EXPECT_EQ(s.fontIndex, 29);
}

TEST(FontChooser, ClickWaitsForTheReleaseBeforeEnding) {
    AppState s = stateWith(numbered(30), 0, true);
    pc::scriptMouse(2, 10, true);
    pc::scriptIdle();
    pc::scriptIdle();
    EXPECT_FALSE(runChooser(s)); // still held: not ended
    EXPECT_EQ(s.fontIndex, 0);
    pc::scriptMouse(2, 10, false);
    ASSERT_TRUE(runChooser(s)); // the same press, now released
    EXPECT_EQ(s.fontIndex, 1);
}

TEST(FontChooser, HoldingAnArrowMovesOncePerPass) {
    AppState s = stateWith(numbered(30), 5, true);
    pc::scriptMouse(11, 19, true);
    pc::scriptIdle();
    pc::scriptIdle();
    pc::scriptMouse(11, 19, false);
    pc::scriptKey(keys::Enter);
    ASSERT_TRUE(runChooser(s));
    EXPECT_EQ(s.fontIndex, 8);
}

// While the button is held the list already shows the move.
TEST(FontChooser, HeldArrowShowsEachMoveBeforeWaiting) {
    AppState s = stateWith(numbered(30), 5, true);
    pc::scriptMouse(11, 19, true);
    EXPECT_FALSE(runChooser(s));
    EXPECT_EQ(listCells(1), " font6      ");
    EXPECT_EQ(s.fontIndex, 5);
}

TEST(FontChooser, ClickWinsOverAKeyInTheSameTurn) {
    AppState s = stateWith(numbered(30), 5, true);
    pc::scriptTogether({pc::keyEvent(keys::Escape), pc::mouseEvent(3, 9, true)});
    pc::scriptMouse(3, 9, false);
    ASSERT_TRUE(runChooser(s));
    EXPECT_EQ(s.fontIndex, 7);
    EXPECT_EQ(s.statusMessage, "");
}

TEST(FontChooser, WithoutAMouseClicksAreNotRead) {
    AppState s = stateWith(numbered(30), 5, false);
    pc::scriptClick(12, 1);
    pc::scriptKey(keys::Enter);
    ASSERT_TRUE(runChooser(s));
    EXPECT_EQ(s.statusMessage, "");
    EXPECT_EQ(s.fontIndex, 5);
}

TEST(FontChooser, EmptyCatalogueBeepsAndLeavesEverything) {
    AppState s = stateWith({}, 0);
    s.statusMessage = "kept";
    ASSERT_TRUE(runChooser(s));
    EXPECT_EQ(pc::headless().bells, 1);
    EXPECT_EQ(s.fontIndex, 0);
    EXPECT_EQ(s.statusMessage, "kept");
}

// Text goes to FIGlet as the shipped settings send it: in UTF-8, with the
// control file FIGlet has.
void sendInUtf8(AppState& s) {
    ASSERT_TRUE(FindUtf8ControlFile(s, true));
    ASSERT_FALSE(s.utf8ControlFile.empty());
}

int catalogueIndex(const AppState& s, const std::string& name) {
    const auto names = mqltest::fontNames(s);
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

// The notice and the "every character" filter read the text as Alt+G sends
// it, whatever the encoding: a line break between text lines is FIGlet's,
// no character of the text.
TEST(FontChooser, NoticeAndEveryCharacterReadTheLinesRunTogether) {
    mqltest::Home home;
    AppState s = mqltest::startedState(home);
    s.fontSample = true;
    const std::string utf8 = [&] {
        AppState probe = s;
        pc::installHeadless();
        sendInUtf8(probe);
        return probe.utf8ControlFile;
    }();
    const int all = fontCount(s.fonts);
    struct Case {
        std::array<std::string, 4> lines;
        std::string font, notice; // the notice on row 23 for this font
    };
    // The lines hold UTF-8; the screen's row reads back in code page 437,
    // where \xA4 is ñ. banner has no glyph for it.
    const std::vector<Case> cases = {
        {{"Hello, World", "", "", ""}, "standard", ""},
        {{"Hello,", "World", "", ""}, "standard", ""},
        {{"Hello,", "", "World", ""}, "banner", ""},
        {{"Se\u00F1or", "", "", ""}, "banner", "Not in this font: \xA4"},
        {{"Se", "\u00F1or", "", ""}, "banner", "Not in this font: \xA4"},
    };
    std::vector<std::string> everyWithEnye;
    for (const bool inUtf8 : {false, true}) {
        s.utf8ControlFile = inUtf8 ? utf8 : "";
        for (const auto& c : cases) {
            SCOPED_TRACE((inUtf8 ? "utf8 " : "latin1 ") + c.lines[0] + "|" + c.lines[1]);
            s.textLines = c.lines;
            s.fontIndex = catalogueIndex(s, c.font);
            ASSERT_LT(s.fontIndex, all);
            pc::installHeadless();
            EXPECT_FALSE(runChooser(s));
            const std::string row = pc::screenRowText(23);
            EXPECT_EQ(row.substr(0, 40), (c.notice + std::string(40, ' ')).substr(0, 40));
            // Tab: every character. Plain text keeps every font; with ñ the
            // same fonts in either encoding, however the lines are split.
            pc::installHeadless();
            pc::scriptKey(keys::Tab);
            EXPECT_FALSE(runChooser(s));
            const std::string showing = pc::screenRowText(23);
            const size_t at = showing.find("Showing: every character (");
            ASSERT_NE(at, std::string::npos) << showing;
            const int count = std::atoi(showing.c_str() + at + 26);
            if (c.notice.empty()) {
                EXPECT_EQ(count, all);
            } else {
                EXPECT_GT(count, 0);
                EXPECT_LT(count, all);
                everyWithEnye.push_back(std::to_string(count));
            }
        }
    }
    ASSERT_EQ(everyWithEnye.size(), 4u);
    EXPECT_EQ(std::count(everyWithEnye.begin(), everyWithEnye.end(), everyWithEnye[0]), 4);
}

// Debian's fonts, the sample off: Tab alone brings the filters' rows, and a
// filter that would leave no font is refused with a beep and a message.
TEST(FontChooser, FiltersWithTheSampleOff) {
    mqltest::Home home;
    AppState s = mqltest::startedState(home);
    pc::installHeadless();
    // In ISO 8859-1: a control character no font draws. (Sent in UTF-8 every
    // typed character is a glyph, and a font with a glyph for the missing
    // ones draws them all.)
    s.textLines[0] = "\x01 Hello";
    const int count = fontCount(s.fonts);
    const std::string before = pc::screenRowText(23) + pc::screenRowText(24);
    pc::scriptKey(keys::Tab);
    EXPECT_FALSE(runChooser(s));
    EXPECT_EQ(pc::headless().bells, 1);
    EXPECT_EQ(pc::screenRowText(23).rfind("No font has every character of your text", 0), 0u);
    const std::string all = "Showing: all fonts (" + std::to_string(count) + ")";
    EXPECT_EQ(pc::screenRowText(23).substr(80 - all.size()), all);
    EXPECT_EQ(pc::screenRowText(24).rfind(
                  "Tab filter   F3 duplicates   F2 sample   Enter use   Esc cancel", 0),
              0u);
    EXPECT_NE(before, pc::screenRowText(23) + pc::screenRowText(24));

    // Tab goes on to "fits 80": FIGlet measures every font. block breaks
    // "Hello, World" onto two lines; Enter gives the catalogue's index.
    pc::installHeadless();
    sendInUtf8(s);
    s.textLines[0] = "Hello, World";
    const auto names = mqltest::fontNames(s);
    const auto block = std::find(names.begin(), names.end(), "block") - names.begin();
    s.fontIndex = static_cast<int>(block);
    pc::scriptKeys({keys::Tab, keys::Tab, keys::Enter});
    ASSERT_TRUE(runChooser(s));
    EXPECT_GT(s.fontIndex, block);
    EXPECT_NE(pc::screenRowText(23).find("Showing: fits 80 ("), std::string::npos);
    EXPECT_EQ(pc::headless().bells, 0);
}

// FIGlet would spill a zipped font declared past the bound into a scratch
// file: the width check starts no FIGlet for it and counts it as not fitting.
TEST(FontChooser, TheWidthCheckSkipsAZippedFontDeclaredPastTheBound) {
    mqltest::Home home;
    AppState s = mqltest::startedState(home);
    const std::string font = mqltest::readFile("/usr/share/figlet/standard.flf");
    mqltest::writeFile(home / "bomb.flf", mqltest::zippedFont(font, (64u << 20) + 1));
    mqltest::writeFile(home / "standard.flf", font);
    s.figletProgram = mqltest::fakeProgram(
        home.path, "logfig", "echo \"$@\" >> '" + home / "runs" + "'\nexec figlet \"$@\"");
    s.fonts.entries = {{"bomb", home / "bomb"}, {"standard", home / "standard"}};
    s.fontIndex = 1;
    s.fontSample = false;
    s.textLines[0] = "Hi";
    pc::installHeadless();
    pc::scriptKeys({keys::Tab, keys::Tab, keys::Enter});
    ASSERT_TRUE(runChooser(s));
    EXPECT_NE(pc::screenRowText(23).find("Showing: fits 80 (1)"), std::string::npos);
    EXPECT_EQ(s.fontIndex, 1);
    const std::string runs = mqltest::readFile(home / "runs");
    EXPECT_NE(runs.find(home / "standard"), std::string::npos) << runs;
    EXPECT_EQ(runs.find("bomb"), std::string::npos) << runs;
}

// F3 over a copy of big with its comments changed: the copy goes, the
// highlight on it moves to the last font shown, and F3 again brings it back.
TEST(FontChooser, DuplicatesHiddenAndShownAgain) {
    mqltest::Home home(mqltest::kDefaultIni, false);
    fs::create_directory(home / "fonts");
    fs::copy_file("/usr/share/figlet/banner.flf", home / "fonts/banner.flf");
    fs::copy_file("/usr/share/figlet/big.flf", home / "fonts/big.flf");
    std::string big = mqltest::readFile("/usr/share/figlet/big.flf");
    const std::string header = "flf2a$ 8 6 59 15 10 ";
    ASSERT_EQ(big.rfind(header, 0), 0u);
    big.replace(0, header.size(), "flf2a$ 8 6 59 15 11 ");
    big.insert(big.find('\n') + 1, "Copied under another name.\n");
    mqltest::writeFile(home / "fonts/bigcopy.flf", big);
    AppState s = mqltest::startedState(home);
    pc::installHeadless();
    sendInUtf8(s);
    s.textLines[0] = "Hi";
    ASSERT_EQ(fontCount(s.fonts), 3);
    s.fontIndex = 2;
    constexpr int F3 = keys::F1 + 2;
    pc::scriptKey(F3);
    EXPECT_FALSE(runChooser(s));
    EXPECT_EQ(listCells(1), " big        ");
    EXPECT_EQ(listCells(2), "            ");
    EXPECT_EQ(pc::screenRowText(23).substr(80 - 22), "Showing: all fonts (2)");
    pc::installHeadless();
    pc::scriptKeys({F3, keys::Down, F3, keys::Down, keys::Enter});
    ASSERT_TRUE(runChooser(s));
    EXPECT_EQ(s.fontIndex, 2); // Down stops at big while the copy is hidden
}

} // namespace

// With long names the list's field takes nine columns and a longer name ends
// in an ellipsis; a letter jumps to the first name starting with it, in
// either case.
TEST(FontChooser, LongNamesCutWithAnEllipsis) {
    AppState s = stateWith({"Big Money-ne", "bigascii12", "mono12"}, 2);
    s.longNames = true;
    pc::setUnicodeText(true);
    pc::scriptKey('b');
    EXPECT_FALSE(runChooser(s));
    EXPECT_EQ(pc::screenRowUtf8(1, 7, 18), " Big Mone\u2026  ");
    EXPECT_EQ(pc::screenRowUtf8(2, 7, 18), " bigascii\u2026  ");
    EXPECT_EQ(pc::screenRowUtf8(3, 7, 18), " mono12     ");
    pc::setUnicodeText(false);
}
