#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/line_editor.hpp"
#include "pc/code_page.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

// One row of the key table: the text passed in, the keys pressed, and the outcome after the last
// key, which has to be one that ends the edit.
struct EditCase {
    const char* name;
    std::string initial;
    std::vector<int> keys;
    std::string expected; // what comes back (and what the caller's text holds)
    EditExit exitKey;
    // Bells rung over the whole case. A refused key that repeats the refused key just before it
    // stays silent, so this can be lower than the number of refused keys.
    int bells;
};

// Cuts width cells out of a screen row. Row and column are 1-based, with the row first, whereas
// editLine takes the column first.
std::string window(int row, int col, int width) {
    return screenRowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(width));
}

// The parentheses matter: they ask for that many copies of key, where braces would make a
// two-element list.
std::vector<int> repeat(int key, int times) {
    return std::vector<int>(static_cast<size_t>(times), key);
}

// Joins two key lists, so that a long run from repeat can be followed by the key that ends the
// edit. The first list is taken by value and extended, which leaves the caller's own untouched.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(LineEditor, KeyTable) {
    using namespace keys;
    // The longest text the editor accepts, and below it one that is two characters too long.
    const std::string a128(128, 'a');
    const std::string a130(130, 'a');
    // The cursor starts behind the text. With 127 characters that is position 128, so in "right to
    // 129 then type" the first Right moves, the second beeps and the 'b' beeps too: two bells. In
    // "typing fills up to 128" the first 128 of 130 z's go in, the next one beeps and the last is
    // a silent repeat: one bell.
    const std::vector<EditCase> cases = {
        {"enter stores the edit", "abc", {'d', Enter}, "abcd", EditExit::Enter, 0},
        {"escape gives back the text passed in",
         "abc",
         {'d', Backspace, Escape},
         "abc",
         EditExit::Escape,
         0},
        {"up stores the edit", "abc", {Backspace, Up}, "ab", EditExit::Up, 0},
        {"down stores the edit", "", {'x', Down}, "x", EditExit::Down, 0},
        {"insert in the middle", "ac", {Left, 'b', Enter}, "abc", EditExit::Enter, 0},
        {"overwrite in the middle", "abc", {Home, Ins, 'x', Enter}, "xbc", EditExit::Enter, 0},
        {"delete under the cursor", "abc", {Home, Del, Enter}, "bc", EditExit::Enter, 0},
        {"end goes behind the text", "abc", {Home, End, 'd', Enter}, "abcd", EditExit::Enter, 0},
        {"typing past the end fills with blanks",
         "ab",
         {Right, Right, Right, 'x', Enter},
         "ab   x",
         EditExit::Enter,
         0},
        {"delete past the end does nothing", "ab", {Right, Del, Enter}, "ab", EditExit::Enter, 0},
        {"backspace past the end only steps left",
         "ab",
         {Right, Right, Backspace, 'x', Enter},
         "ab x",
         EditExit::Enter,
         0},
        {"backspace at the start beeps", "ab", {Home, Backspace, Enter}, "ab", EditExit::Enter, 1},
        {"left at the start beeps once while held",
         "",
         {Left, Left, Left, 'a', Enter},
         "a",
         EditExit::Enter,
         1},
        {"another key ends the suppression",
         "",
         {Left, Left, 'a', Home, Left, Enter},
         "a",
         EditExit::Enter,
         2},
        {"tab and control characters beep", "", {Tab, 1, 'a', Enter}, "a", EditExit::Enter, 2},
        {"unbound extended keys beep", "", {F2, PgDn, 'a', Enter}, "a", EditExit::Enter, 2},
        {"a text over 128 comes back cut", a130, {Enter}, a128, EditExit::Enter, 0},
        {"escape keeps a text over 128 whole", a130, {Escape}, a130, EditExit::Escape, 0},
        {"insert into 128 characters beeps", a128, {Home, 'b', Enter}, a128, EditExit::Enter, 1},
        {"overwrite at 128 characters replaces",
         a128,
         {Home, Ins, 'b', Enter},
         "b" + std::string(127, 'a'),
         EditExit::Enter,
         0},
        {"typing at position 129 beeps", a128, {'b', Enter}, a128, EditExit::Enter, 1},
        {"right at position 129 beeps", a128, {Right, Enter}, a128, EditExit::Enter, 1},
        {"right to 129 then type",
         std::string(127, 'a'),
         {Right, Right, 'b', Enter},
         std::string(127, 'a'),
         EditExit::Enter,
         2},
        {"typing fills up to 128", "", repeat('z', 130) + std::vector<int>{Enter},
         std::string(128, 'z'), EditExit::Enter, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform for each case, so that keys and bells of one case do not count in the
        // next.
        installHeadless();
        for (int k : c.keys)
            scriptKey(k);
        std::string text = c.initial;
        EXPECT_EQ(editLine(1, 4, text, 79), c.exitKey);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(headless().bells, c.bells);
        // The cursor is hidden again once the editor returns, whichever key ended the edit.
        EXPECT_FALSE(screen().cursorVisible);
    }
}

// The cursor stands at position 101, behind the 100 characters. For it to be in the last of 79
// columns, the window has to begin at 101 - 79 + 1 = 23.
TEST(LineEditor, WindowScrollsToKeepTheCursorInside) {
    std::string text;
    // Each character is the last digit of its position, so a window shifted by one column would
    // not match.
    for (int i = 1; i <= 100; ++i)
        text += static_cast<char>('0' + i % 10);
    installHeadless();
    EXPECT_THROW(editLine(1, 4, text, 79), ScriptExhausted);
    EXPECT_EQ(window(4, 1, 78), text.substr(22, 78)); // characters 23 to 100
    EXPECT_EQ(screenChar(4, 79), ' ');
    EXPECT_EQ(cursorCol(), 79);
    EXPECT_TRUE(screen().cursorVisible);

    installHeadless();
    // Home brings the window back to the first character, and now all 79 columns hold text.
    scriptKey(keys::Home);
    EXPECT_THROW(editLine(1, 4, text, 79), ScriptExhausted);
    EXPECT_EQ(window(4, 1, 79), text.substr(0, 79));
    EXPECT_EQ(cursorCol(), 1);
}

// Twelve characters in a window of ten, with the cursor at position 13: the view starts at 13 - 10
// + 1 = 4, the letter d. Columns 5 to 13 show d to l, and column 14 is the blank under the cursor.
TEST(LineEditor, DrawsOnlyInsideItsWindowInTheCurrentColours) {
    installHeadless();
    setColor(15, 1);
    clearScreen();
    setColor(0, 7);
    std::string text = "abcdefghijkl";
    EXPECT_THROW(editLine(5, 2, text, 10), ScriptExhausted);
    // Reads one column more on either side than the window covers, to show that the neighbours
    // stay blank.
    EXPECT_EQ(window(2, 4, 12), " defghijkl  ");
    EXPECT_EQ(screenCell(2, 4).bg, 1);
    EXPECT_EQ(screenCell(2, 5).bg, 7);
    EXPECT_EQ(screenCell(2, 14).bg, 7);
    EXPECT_EQ(screenCell(2, 15).bg, 1);
    EXPECT_EQ(cursorCol(), 14);
}

TEST(LineEditor, InsChangesTheCursorShape) {
    installHeadless();
    setCursorShape(6, 7);
    std::string text = "ab";
    scriptKey(keys::Ins);
    EXPECT_THROW(editLine(1, 4, text, 79), ScriptExhausted);
    EXPECT_EQ(screen().cursorStart, 4); // half-height block
    EXPECT_EQ(screen().cursorStop, 7);

    installHeadless();
    setCursorShape(0, 7);
    // Ins pressed twice is back in insert mode, with the insert shape and not the shape set before
    // the call.
    scriptKeys({keys::Ins, keys::Ins});
    EXPECT_THROW(editLine(1, 4, text, 79), ScriptExhausted);
    EXPECT_EQ(screen().cursorStart, 6); // thin underline
    EXPECT_EQ(screen().cursorStop, 7);

    // Each call starts in insert mode and shows it, whatever shape the line
    // before was left with (Alt+T: Ins on line 1, then Down).
    installHeadless();
    setCursorShape(4, 7);
    EXPECT_THROW(editLine(1, 4, text, 79), ScriptExhausted);
    EXPECT_EQ(screen().cursorStart, 6);
    EXPECT_EQ(screen().cursorStop, 7);
}

TEST(LineEditor, F5TypesItsTextSubjectToTheLimits) {
    installHeadless();
    setF5Text("hello");
    scriptKeys({keys::F5, keys::Enter});
    std::string text = "x";
    editLine(1, 4, text, 79);
    EXPECT_EQ(text, "xhello");

    installHeadless();
    setF5Text("hello");
    scriptKeys({keys::F5, keys::Enter});
    // Leaves room for two characters, so 'h' and 'e' of the F5 text go in and the other three are
    // refused.
    text = std::string(126, 'a');
    editLine(1, 4, text, 79);
    EXPECT_EQ(text, std::string(126, 'a') + "he");
    // "l", "l", "o" do not fit: the repeated "l" is dropped by the beep memory.
    EXPECT_EQ(headless().bells, 2);
}

namespace {

// Turns text into key events marked as pasted, which the editor treats differently from typed keys
// when they do not fit. The cast keeps bytes from 0x80 up from becoming negative key codes.
std::vector<InputEvent> pastedText(const std::string& text) {
    std::vector<InputEvent> events;
    for (char c : text) {
        InputEvent e = keyEvent(static_cast<unsigned char>(c));
        e.pasted = true;
        events.push_back(e);
    }
    return events;
}

// Neighbouring letters always differ, so the silence for a repeated key cannot be what keeps a
// long paste to one bell.
std::string letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

} // namespace

// What does not fit goes at once with one bell, however the paste arrives;
// keys typed after it are taken as ever.
TEST(LineEditor, APasteThatDoesNotFitIsCutWithOneBell) {
    using namespace keys;
    installHeadless();
    const std::string paste = letters(3000);
    scriptTogether(pastedText(paste.substr(0, 1000)));
    scriptTogether(pastedText(paste.substr(1000, 1000)));
    auto last = pastedText(paste.substr(2000));
    last.push_back(keyEvent('Z')); // typed behind the paste in the same read
    scriptTogether(last);
    scriptKeys({Backspace, 'Q', Enter});
    // With 120 characters present, eight letters of the paste fit. The typed Z is refused,
    // Backspace removes the eighth letter and Q takes its place, which leaves seven letters and Q.
    std::string text(120, '-');
    EXPECT_EQ(editLine(1, 4, text, 79), EditExit::Enter);
    EXPECT_EQ(text, std::string(120, '-') + paste.substr(0, 7) + "Q");
    // One for the paste, one for the typed Z that did not fit either.
    EXPECT_EQ(headless().bells, 2);

    // In overwrite mode the paste writes over the line up to its end.
    installHeadless();
    scriptKeys({Home, Ins});
    scriptTogether(pastedText(paste.substr(0, 200)));
    scriptTogether(pastedText(paste.substr(200, 50)));
    scriptKey(Enter);
    // The 250 pasted letters start at position 1, replace the ten digits and run on to position
    // 128. The rest is dropped with one bell, although the paste arrives in two parts.
    text = "0123456789";
    editLine(1, 4, text, 79);
    EXPECT_EQ(text, paste.substr(0, 128));
    EXPECT_EQ(headless().bells, 1);

    // Two pastes with a key between them: a bell each.
    installHeadless();
    scriptTogether(pastedText("xyz"));
    scriptKey(Left);
    scriptTogether(pastedText("uvw"));
    scriptKey(Enter);
    // One place is free: x goes in and "yz" is cut with the first bell. Left moves the cursor but
    // frees no place, so all of "uvw" is refused with the second.
    text = std::string(127, '-');
    editLine(1, 4, text, 79);
    EXPECT_EQ(text, std::string(127, '-') + "x");
    EXPECT_EQ(headless().bells, 2);
}

// What a paste drops (its controls) rings the paste's one bell, whether the
// line then takes all of it or cuts it too.
TEST(LineEditor, APasteDroppingControlsRingsOnce) {
    using namespace keys;
    InputEvent dropped;
    dropped.kind = InputEvent::PasteDrop;
    for (size_t room : {size_t{20}, size_t{2}}) {
        SCOPED_TRACE(room);
        installHeadless();
        auto paste = pastedText("ab");
        paste.push_back(dropped);
        for (const auto& e : pastedText("cd"))
            paste.push_back(e);
        scriptTogether(paste);
        scriptKey(Enter);
        std::string text(128 - room, '-');
        EXPECT_EQ(editLine(1, 4, text, 79), EditExit::Enter);
        EXPECT_EQ(text, std::string(128 - room, '-') + std::string("abcd").substr(0, room));
        EXPECT_EQ(headless().bells, 1);
    }
}

// Keys as a terminal sends them for UTF-8 text: a character the code page
// lacks (or has below 32) is a character key.
std::vector<int> typed(std::string_view utf8) {
    std::vector<int> out;
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char u = decodeUtf8(utf8.substr(i));
        i += u.length;
        out.push_back(keyForCharacter(u.cp));
    }
    return out;
}

TEST(LineEditor, UnicodeTextKeyTable) {
    using namespace keys;
    const std::string wide64 = [] {
        std::string s;
        for (int i = 0; i < 64; ++i)
            s += "\u65E5\u672C";
        return s;
    }();
    const std::vector<EditCase> cases = {
        {"any character kept", "",
         typed("\u041F\u0440\u0438 \u2713 \u03A9") + std::vector<int>{Enter},
         "\u041F\u0440\u0438 \u2713 \u03A9", EditExit::Enter, 0},
        {"left and right by character",
         "\u65E5\u672C\u8A9E",
         {Left, Left, 'x', Enter},
         "\u65E5x\u672C\u8A9E",
         EditExit::Enter,
         0},
        {"backspace takes a whole wide character",
         "a\u65E5",
         {Backspace, Enter},
         "a",
         EditExit::Enter,
         0},
        {"a combining mark joins the character before", "",
         typed("e\u0301") + std::vector<int>{Left, Del, Enter}, "", EditExit::Enter, 0},
        {"128 characters, not bytes or columns",
         wide64 + "\u65E5",
         {'x', Enter},
         wide64,
         EditExit::Enter,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installHeadless();
        setUnicodeText(true);
        for (int k : c.keys)
            scriptKey(k);
        std::string text = c.initial;
        EXPECT_EQ(editLine(1, 4, text, 79), c.exitKey);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(headless().bells, c.bells);
    }
    setUnicodeText(false);
}

// The window scrolls so the character under the cursor is whole in view, and
// never shows half of a wide character.
TEST(LineEditor, WideCharactersScrollWhole) {
    std::string text = "a";
    for (int i = 0; i < 45; ++i)
        text += "\u65E5";
    installHeadless();
    setUnicodeText(true);
    EXPECT_THROW(editLine(1, 4, text, 10), ScriptExhausted);
    // Behind the text: four wide characters fill eight columns, a ninth would
    // leave no room for the cursor.
    EXPECT_EQ(screenRowUtf8(4, 1, 10), "\u65E5\u65E5\u65E5\u65E5  ");
    EXPECT_EQ(cursorCol(), 9);

    installHeadless();
    setUnicodeText(true);
    scriptKeys({keys::Home, keys::Right, keys::Right, keys::Right, keys::Right, keys::Right});
    EXPECT_THROW(editLine(1, 4, text, 10), ScriptExhausted);
    // The sixth character takes columns 9 and 10: the window moved one
    // character, and 'a' left it.
    EXPECT_EQ(screenRowUtf8(4, 1, 10), "\u65E5\u65E5\u65E5\u65E5\u65E5");
    EXPECT_EQ(cursorCol(), 9);
    setUnicodeText(false);
}

// Without Unicode text a character the code page lacks is dropped with one
// bell; every one it has is kept, the heart of code 3 among them.
TEST(LineEditor, CodePageTextDropsWhatItLacksWithOneBell) {
    installHeadless();
    for (int k : typed("Se\u00F1or \u2713\u2665"))
        scriptKey(k);
    scriptKey(keys::Enter);
    std::string text;
    EXPECT_EQ(editLine(1, 4, text, 79), EditExit::Enter);
    EXPECT_EQ(text, "Se\u00F1or \u2665");
    EXPECT_EQ(headless().bells, 1);
    EXPECT_EQ(screenRowText(4).substr(0, 7), "Se\xA4or \x03");
}
