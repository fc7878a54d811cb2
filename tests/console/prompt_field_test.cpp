/*
 * Drives editPrompt with scripted keys on a headless screen and checks the exit key it returns,
 * the string it edits in place, the cells it draws and the cursor. A test calls installHeadless
 * first and queues its keys before the prompt runs, because the prompt takes its input from that
 * script. When the script runs dry the call throws ScriptExhausted, which the cursor test uses to
 * look at a prompt that is still open. editPrompt takes the column before the row, while the
 * screen helpers take the row first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/prompt_field.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

struct PromptCase {
    const char* name;
    std::string initial;
    int length;
    std::vector<int> keys;
    std::string expected;
    EditExit exitKey;
};

// Columns count from 1, so boxText(24, 11, 6) cuts offsets 10 to 15. The cut is made in bytes,
// which fits cells only while the row holds ASCII.
std::string boxText(int row, int col, int length) {
    return screenRowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(length));
}

} // namespace

TEST(PromptField, KeyTable) {
    using namespace keys;
    // The cursor starts behind the default, so 'd' on "abc" gives "abcd". In the last case two
    // Backspaces empty "80", then '4', '.' and '5' fill the three cells and '6' is refused.
    const std::vector<PromptCase> cases = {
        {"enter keeps the default", "abc", 5, {Enter}, "abc", EditExit::Enter},
        {"escape empties", "abc", 5, {'x', Escape}, "", EditExit::Escape},
        {"up keeps edits", "abc", 5, {'d', Up}, "abcd", EditExit::Up},
        {"down keeps edits", "abc", 5, {Backspace, Down}, "ab", EditExit::Down},
        {"backspace at start does nothing",
         "abc",
         5,
         {Home, Backspace, Enter},
         "abc",
         EditExit::Enter},
        {"delete at end does nothing", "abc", 5, {Del, Enter}, "abc", EditExit::Enter},
        {"delete under the cursor", "abc", 5, {Home, Del, Enter}, "bc", EditExit::Enter},
        {"backspace in the middle", "abc", 5, {Left, Backspace, Enter}, "ac", EditExit::Enter},
        {"insert at home", "abc", 5, {Home, 'x', Enter}, "xabc", EditExit::Enter},
        {"right stops at the end",
         "ab",
         5,
         {Home, Right, Right, Right, 'x', Enter},
         "abx",
         EditExit::Enter},
        {"end after home", "ab", 5, {Home, End, 'x', Enter}, "abx", EditExit::Enter},
        {"full box refuses inserts", "abcde", 5, {'x', Home, 'y', Enter}, "abcde", EditExit::Enter},
        {"overwrite inside a full box",
         "abcde",
         5,
         {Home, Ins, 'x', 'y', Enter},
         "xycde",
         EditExit::Enter},
        {"overwrite cannot append to a full box",
         "abcde",
         5,
         {Ins, 'z', Enter},
         "abcde",
         EditExit::Enter},
        {"overwrite appends when there is room",
         "ab",
         5,
         {Ins, 'c', Enter},
         "abc",
         EditExit::Enter},
        {"second ins is insert again",
         "ab",
         5,
         {Home, Ins, Ins, 'x', Enter},
         "xab",
         EditExit::Enter},
        {"control characters and other extended keys ignored",
         "ab",
         5,
         {Tab, 1, 31, F2, PgUp, Enter},
         "ab",
         EditExit::Enter},
        {"code page 437 letters accepted",
         "",
         5,
         {0x81, 0xE1, 0xFF, Enter},
         "\u00FC\u00DF\u00A0",
         EditExit::Enter},
        {"length 3 entry",
         "80",
         3,
         {Backspace, Backspace, '4', '.', '5', '6', Enter},
         "4.5",
         EditExit::Enter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installHeadless();
        for (int k : c.keys)
            scriptKey(k);
        // A copy, since the prompt changes its argument and the table is const.
        std::string text = c.initial;
        EXPECT_EQ(editPrompt(10, 5, c.length, text), c.exitKey);
        EXPECT_EQ(text, c.expected);
        // Refused and ignored keys stay silent.
        EXPECT_EQ(headless().bells, 0);
    }
}

TEST(PromptField, BoxIsDrawnBlackOnGreyAndColoursEndBrightWhiteOnBlue) {
    installHeadless();
    // The colour is set before clearing so that the whole screen turns blue and cells outside the
    // box can be told from it.
    setColor(15, 1);
    clearScreen();
    scriptKeys({'x', keys::Escape});
    std::string text = "abc";
    editPrompt(11, 24, 6, text);
    EXPECT_EQ(boxText(24, 11, 6), "      "); // Escape redraws the box as blanks
    for (int col = 11; col <= 16; ++col) {
        EXPECT_EQ(screenCell(24, col).fg, 0);
        EXPECT_EQ(screenCell(24, col).bg, 7);
    }
    EXPECT_EQ(screenCell(24, 17).bg, 1); // nothing beyond the box
    EXPECT_EQ(screenCell(24, 10).bg, 1);
    EXPECT_EQ(screen().fg, 15);
    EXPECT_EQ(screen().bg, 1);
    EXPECT_FALSE(screen().cursorVisible);
}

TEST(PromptField, CursorShowsPositionAndMode) {
    installHeadless();
    std::string text = "ab";
    // With no key scripted the prompt draws itself and throws at its first read.
    EXPECT_THROW(editPrompt(20, 3, 5, text), ScriptExhausted);
    EXPECT_EQ(boxText(3, 20, 5), "ab   ");
    EXPECT_TRUE(screen().cursorVisible);
    EXPECT_EQ(cursorCol(), 22); // behind the default
    EXPECT_EQ(screen().cursorStart, 7);
    EXPECT_EQ(screen().cursorStop, 8);

    installHeadless();
    scriptKeys({keys::Home, keys::Ins});
    EXPECT_THROW(editPrompt(20, 3, 5, text), ScriptExhausted);
    EXPECT_EQ(cursorCol(), 20);
    EXPECT_EQ(screen().cursorStart, 0);
    EXPECT_EQ(screen().cursorStop, 8);

    installHeadless();
    std::string empty;
    EXPECT_THROW(editPrompt(20, 3, 5, empty), ScriptExhausted);
    EXPECT_EQ(boxText(3, 20, 5), "     ");
    EXPECT_EQ(cursorCol(), 20);
}

// A default longer than the box (a width in exponent form) must neither fail
// nor spill out of the box, and Enter gives it back unchanged.
TEST(PromptField, DefaultLongerThanTheBox) {
    installHeadless();
    clearScreen();
    scriptKey(keys::Enter);
    std::string text = "1e+20";
    editPrompt(30, 25, 3, text);
    EXPECT_EQ(text, "1e+20");
    // Four cells are read from a box of three, so a spill would show the '2'.
    EXPECT_EQ(boxText(25, 30, 4), "1e+ ");

    installHeadless();
    // The whole string is edited, not the visible part: "12345" shrinks to "123", which still
    // fills the box, so '7' is refused.
    scriptKeys({keys::Backspace, keys::Backspace, '7', keys::Enter});
    text = "12345";
    editPrompt(30, 25, 3, text);
    EXPECT_EQ(text, "123");
}
