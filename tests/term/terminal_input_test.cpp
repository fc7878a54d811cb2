// Terminal bytes to BIOS keys and mouse reports, table by table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/keyboard.hpp"
#include "term/terminal_input.hpp"
#include "term/terminal_keys.hpp"

namespace {

using namespace mql::pc;
using namespace mql::term;
using namespace std::chrono_literals;

// A fixed origin for the timestamps. The decoder is handed the time with each call, so the tests
// step over delays without sleeping.
const InputClock::time_point t0{};

// Keys decoded from bytes that arrive at once, then after the Escape delay.
std::vector<int> keysOf(const std::string& bytes) {
    InputDecoder d;
    std::vector<InputEvent> out;
    decodeBytes(d, bytes, t0, out);
    // A second later an Escape still held back comes out as a key and an unfinished sequence is
    // given up: "\x1b" alone gives Escape, "\x1b[" gives nothing.
    decodeTimeout(d, t0 + 1s, out);
    std::vector<int> keys;
    for (const auto& e : out) {
        // PasteDrop tells that a paste lost something and is no key, so the key tables leave it
        // out. An event of another kind, such as a mouse report, fails the check below.
        if (e.kind == InputEvent::PasteDrop) continue;
        EXPECT_EQ(e.kind, InputEvent::Key) << "for bytes of " << bytes.size();
        keys.push_back(e.key);
    }
    return keys;
}

// One row of a table: the bytes as a terminal sends them and the exact keys due, in order. An
// empty list means that no key may come out.
struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

// Extended keys are compared by their BIOS scan codes. F1 to F10 run from 59, with Shift from 84
// and with Ctrl from 94, so F4 is 59 + 3 = 62 and Ctrl+F5 is 94 + 4 = 98.
TEST(TerminalInput, SequencesGiveTheBiosCodes) {
    // The number after the semicolon is one plus the modifier bits, Shift 1 and Ctrl 4. In ESC
    // [1;6D the 6 is Ctrl+Shift and gives CtrlLeft; in ESC [1;2A the 2 is Shift alone and Up stays
    // Up. Some literals are split, as in "\x1b" "1", because a hex escape takes in every hex digit
    // behind it: "\x1b1" would be one escape, not Escape and a 1.
    const KeyCase cases[] = {
        // Plain keys.
        {"letter", "a", {'a'}},
        {"Enter", "\r", {keys::Enter}},
        {"Tab", "\t", {keys::Tab}},
        {"Backspace DEL", "\x7f", {keys::Backspace}},
        {"Ctrl+H", "\x08", {keys::Backspace}},
        {"Ctrl+A", "\x01", {1}},
        {"several at once", "ab\r", {'a', 'b', keys::Enter}},
        // Alt as Escape prefix: letters, digits, - and = and the shifted forms.
        {"Alt+T", "\x1bt", {keys::AltT}},
        {"Alt+Shift+T", "\x1bT", {keys::AltT}},
        {"Alt+Q", "\x1bq", {keys::AltQ}},
        {"Alt+M", "\x1bm", {keys::AltM}},
        {"Alt+1",
         "\x1b"
         "1",
         {keys::Alt1}},
        {"Alt+0",
         "\x1b"
         "0",
         {keys::Alt0}},
        {"Alt+-", "\x1b-", {keys::AltMinus}},
        {"Alt+=", "\x1b=", {keys::AltEquals}},
        {"Alt+ then key", "\x1bgx", {keys::AltG, 'x'}},
        // Function keys: xterm, rxvt and the Linux console.
        {"F1 SS3", "\x1bOP", {keys::F1}},
        {"F4 SS3", "\x1bOS", {ext(62)}},
        {"F1 rxvt", "\x1b[11~", {keys::F1}},
        {"F1 Linux", "\x1b[[A", {keys::F1}},
        {"F5 Linux", "\x1b[[E", {keys::F5}},
        {"F5", "\x1b[15~", {keys::F5}},
        {"F6", "\x1b[17~", {keys::F6}},
        {"F10", "\x1b[21~", {keys::F10}},
        {"F11", "\x1b[23~", {keys::F11}},
        {"F12", "\x1b[24~", {keys::F12}},
        {"Shift+F1", "\x1b[1;2P", {ext(84)}},
        {"Ctrl+F5", "\x1b[15;5~", {ext(98)}},
        // Cursor keys, normal and application mode.
        {"Up", "\x1b[A", {keys::Up}},
        {"Down app", "\x1bOB", {keys::Down}},
        {"Left", "\x1b[D", {keys::Left}},
        {"Right app", "\x1bOC", {keys::Right}},
        // Editing keys in their variants.
        {"Home xterm", "\x1b[H", {keys::Home}},
        {"Home app", "\x1bOH", {keys::Home}},
        {"Home Linux", "\x1b[1~", {keys::Home}},
        {"Home rxvt", "\x1b[7~", {keys::Home}},
        {"End xterm", "\x1b[F", {keys::End}},
        {"End app", "\x1bOF", {keys::End}},
        {"End Linux", "\x1b[4~", {keys::End}},
        {"End rxvt", "\x1b[8~", {keys::End}},
        {"Ins", "\x1b[2~", {keys::Ins}},
        {"Del", "\x1b[3~", {keys::Del}},
        {"PgUp", "\x1b[5~", {keys::PgUp}},
        {"PgDn", "\x1b[6~", {keys::PgDn}},
        // Ctrl with them.
        {"Ctrl+Home", "\x1b[1;5H", {keys::CtrlHome}},
        {"Ctrl+End", "\x1b[1;5F", {keys::CtrlEnd}},
        {"Ctrl+PgUp", "\x1b[5;5~", {keys::CtrlPgUp}},
        {"Ctrl+PgDn", "\x1b[6;5~", {keys::CtrlPgDn}},
        {"Ctrl+Left", "\x1b[1;5D", {keys::CtrlLeft}},
        {"Ctrl+Right", "\x1b[1;5C", {keys::CtrlRight}},
        {"Ctrl+Shift+Left", "\x1b[1;6D", {keys::CtrlLeft}},
        {"Shift+Up is Up", "\x1b[1;2A", {keys::Up}},
        {"Shift+Tab", "\x1b[Z", {ext(15)}},
        // Keypad in application mode.
        {"keypad Enter", "\x1bOM", {keys::Enter}},
        {"keypad 7", "\x1bOw", {'7'}},
        {"keypad minus", "\x1bOm", {'-'}},
        // ESC [ and ESC O always start a sequence, never Alt+[ or Alt+O.
        {"ESC [ alone", "\x1b[", {}},
        {"ESC O alone", "\x1bO", {}},
        {"unknown sequence dropped", "\x1b[99~x", {'x'}},
        {"private sequence dropped", "\x1b[?1;2cx", {'x'}},
        {"focus report dropped", "\x1b[Ix", {'x'}},
        // Escape twice, and Escape before a sequence.
        {"Escape Escape", "\x1b\x1b", {keys::Escape, keys::Escape}},
        {"Escape then Up", "\x1b\x1b[A", {keys::Escape, keys::Up}},
        {"lone Escape", "\x1b", {keys::Escape}},
    };
    // keysOf makes a new decoder for each row, so rows can be added or moved without affecting one
    // another.
    for (const auto& c : cases)
        EXPECT_EQ(keysOf(c.bytes), c.keys) << c.name;
}

// A character the code page has (from 32 up) comes as its code; any other,
// the glyphs of the control codes among them, as a character key.
TEST(TerminalInput, Utf8BecomesCodePage437OrACharacterKey) {
    // The bytes e2 94 80 are U+2500, which is 196 in code page 437. U+2190 is in the page too, but
    // at 27, the code of Escape, and U+266A is at 13, the code of Enter; hence both come as
    // kCharKey plus the code point. The house keeps its code 127, although the single byte 7f is
    // Backspace. A broken sequence costs only its own bytes: after c3 the x is no continuation,
    // yet it is still typed.
    const KeyCase cases[] = {
        {"e acute", "\xc3\xa9", {130}},
        {"box line", "\xe2\x94\x80", {196}},
        {"lower half block", "\xe2\x96\x84", {220}},
        {"upper half block", "\xe2\x96\x80", {223}},
        {"house", "\xe2\x8c\x82", {127}},
        // The glyphs of the control codes are no control keys, not Enter nor Escape.
        {"arrows", "\xe2\x86\x91\xe2\x86\x93x", {kCharKey + 0x2191, kCharKey + 0x2193, 'x'}},
        {"left arrow is not Escape", "\xe2\x86\x90x", {kCharKey + 0x2190, 'x'}},
        {"note is not Enter", "\xe2\x99\xaax", {kCharKey + 0x266A, 'x'}},
        {"heart", "\xe2\x99\xa5", {kCharKey + 0x2665}},
        {"pound sign", "\xc2\xa3", {156}},
        {"no code: a character key",
         "a\xe2\x82\xac"
         "b",
         {'a', kCharKey + 0x20AC, 'b'}}, // euro sign
        {"emoji", "\xf0\x9f\x98\x80x", {kCharKey + 0x1F600, 'x'}},
        {"Cyrillic", "\xd0\x96", {kCharKey + 0x416}},
        {"stray continuation dropped", "\x80x", {'x'}},
        {"broken sequence dropped", "\xc3x", {'x'}},
        {"unfinished at the end dropped", "x\xe2\x94", {'x'}},
        {"Alt with a non-ASCII letter: nothing", "\x1b\xc3\xa9x", {'x'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysOf(c.bytes), c.keys) << c.name;
}

// The decoder must hold unfinished input of both kinds between reads, an escape sequence and a
// UTF-8 character. The pieces join to ESC [1;5H, which is Ctrl+Home, and to e2 96 84, the lower
// half block at 220.
TEST(TerminalInput, SplitSequenceIsJoinedAcrossReads) {
    InputDecoder d;
    std::vector<InputEvent> out;
    decodeBytes(d, "\x1b[1;", t0, out);
    decodeBytes(d, "5", t0 + 5ms, out);
    // Without its final byte the sequence does not yet tell which key it is, so nothing may come
    // out, not even a lone Escape.
    EXPECT_TRUE(out.empty());
    // This read ends one sequence and begins the next character, so finishing the first must not
    // discard the bytes behind it.
    decodeBytes(d, "H\xe2\x96", t0 + 10ms, out);
    decodeBytes(d, "\x84", t0 + 15ms, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].key, keys::CtrlHome);
    EXPECT_EQ(out[1].key, 220);
}

// The limit itself belongs to the lone Escape: a gap of kEscapeDelay - 1ms still makes Alt+X, a
// gap of exactly kEscapeDelay gives Escape and then x.
TEST(TerminalInput, EscapeDelayDecidedByTimestamps) {
    struct Case {
        const char* name;
        std::chrono::milliseconds gap; // between Escape and the next byte
        std::vector<int> keys;
    } cases[] = {
        {"at once: Alt+X", 0ms, {keys::AltX}},
        {"just inside the delay", kEscapeDelay - 1ms, {keys::AltX}},
        {"at the delay: Escape, then x", kEscapeDelay, {keys::Escape, 'x'}},
        {"long after", 500ms, {keys::Escape, 'x'}},
    };
    for (const auto& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> out;
        decodeBytes(d, "\x1b", t0, out);
        // The Escape is held back, since only the next byte or the passing of time tells whether
        // it is a key or a prefix.
        EXPECT_TRUE(out.empty()) << c.name;
        // No decodeTimeout is called in between, so decodeBytes itself must compare the timestamps
        // and give out the overdue Escape before it takes the x.
        decodeBytes(d, "x", t0 + c.gap, out);
        std::vector<int> got;
        for (const auto& e : out)
            got.push_back(e.key);
        EXPECT_EQ(got, c.keys) << c.name;
    }
}

TEST(TerminalInput, WaitTellsWhenTheEscapeIsDue) {
    InputDecoder d;
    std::vector<InputEvent> out;
    // No value means that nothing is pending and a caller has no deadline to wake up for.
    EXPECT_FALSE(decoderWait(d, t0).has_value());
    decodeBytes(d, "\x1b", t0, out);
    // The answer is what remains of the delay, not the whole of it, so a caller that asks again
    // after other work does not wait too long.
    EXPECT_EQ(decoderWait(d, t0 + 10ms), kEscapeDelay - 10ms);
    decodeTimeout(d, t0 + kEscapeDelay - 1ms, out);
    EXPECT_TRUE(out.empty());
    // The wait and the timeout must agree on the moment: the Escape comes exactly when the
    // announced wait is over, not one call later.
    decodeTimeout(d, t0 + kEscapeDelay, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, keys::Escape);
    // Once given out, the Escape must leave no deadline behind, or a caller would keep waking for
    // it.
    EXPECT_FALSE(decoderWait(d, t0 + kEscapeDelay).has_value());
}

// An SGR report is ESC [< button;column;row, ended by M for a press or motion and by m for a
// release. The older X10 form packs each number into one byte with 32 added, so column 5 travels
// as byte 37. Cells are counted from 1 in both.
TEST(TerminalInput, SgrMouseReports) {
    // Adding 32 to the button marks motion: 32;9;9 carries button 0 in its low bits, yet it must
    // not press the left button. The middle button moves the pointer but sets neither flag.
    struct Case {
        const char* name;
        std::string bytes;
        int col, row;
        bool left, right;
    } cases[] = {
        {"left press", "\x1b[<0;5;3M", 5, 3, true, false},
        {"right press", "\x1b[<2;80;25M", 80, 25, false, true},
        {"middle press keeps buttons", "\x1b[<1;7;8M", 7, 8, false, false},
        {"motion keeps buttons", "\x1b[<32;9;9M", 9, 9, false, false},
        {"X10 left press", std::string("\x1b[M") + char(32) + char(32 + 5) + char(32 + 3), 5, 3,
         true, false},
    };
    for (const auto& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> out;
        decodeBytes(d, c.bytes, t0, out);
        // Each report gives exactly one event, also when it changes no button.
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].kind, InputEvent::Mouse) << c.name;
        EXPECT_EQ(out[0].mouse.col, c.col) << c.name;
        EXPECT_EQ(out[0].mouse.row, c.row) << c.name;
        EXPECT_EQ(out[0].mouse.left, c.left) << c.name;
        EXPECT_EQ(out[0].mouse.right, c.right) << c.name;
    }
}

// The wheel (buttons 64 and 65) comes as notches at the pointer's cell;
// the buttons stay as they were. The sideways wheel and a wheel release
// (which no terminal should send) mean nothing.
TEST(TerminalInput, WheelNotches) {
    const std::string x10 = "\x1b[M";
    // Up is -1 and down is 1. Ctrl adds 16 to the button number, so 81 is 65 + 16 and still one
    // notch down. In X10 form the 32 is added on top, making wheel up the byte 96.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> notches; // one per mouse event
        int col, row;             // of the last event
    } cases[] = {
        {"SGR up", "\x1b[<64;10;12M", {-1}, 10, 12},
        {"SGR down", "\x1b[<65;3;4M", {1}, 3, 4},
        {"SGR with Ctrl", "\x1b[<81;3;4M", {1}, 3, 4},
        {"X10 up", x10 + char(32 + 64) + char(32 + 7) + char(32 + 2), {-1}, 7, 2},
        {"X10 down", x10 + char(32 + 65) + char(32 + 7) + char(32 + 2), {1}, 7, 2},
        {"three notches in one read", "\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<64;2;1M", {1, 1, -1}, 2, 1},
        {"sideways", "\x1b[<66;1;1M\x1b[<67;1;1M", {}, 0, 0},
        {"X10 sideways", x10 + char(32 + 66) + char(33) + char(33), {}, 0, 0},
        {"release", "\x1b[<64;1;1m", {}, 0, 0},
    };
    for (const auto& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> out;
        decodeBytes(d, c.bytes, t0, out);
        std::vector<int> notches;
        for (const auto& e : out) {
            ASSERT_EQ(e.kind, InputEvent::Mouse) << c.name;
            notches.push_back(e.mouse.wheel);
            // The low two bits of 64 are 0, as for a left press, and a decoder that looked at them
            // alone would press the left button on every notch up.
            EXPECT_FALSE(e.mouse.left || e.mouse.right) << c.name;
        }
        EXPECT_EQ(notches, c.notches) << c.name;
        // Rows that expect no event hold 0, 0 as their cell, which is not compared.
        if (!out.empty()) {
            EXPECT_EQ(out.back().mouse.col, c.col) << c.name;
            EXPECT_EQ(out.back().mouse.row, c.row) << c.name;
        }
    }
    // A button held while the wheel turns stays held.
    InputDecoder d;
    std::vector<InputEvent> out;
    // Press, notch and release in one read. The notch reports the left button from the decoder's
    // own state, and the release must carry wheel 0, or the same notch would count twice.
    decodeBytes(d, "\x1b[<0;5;3M\x1b[<65;5;3M\x1b[<0;5;3m", t0, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[1].mouse.left);
    EXPECT_EQ(out[1].mouse.wheel, 1);
    EXPECT_FALSE(out[2].mouse.left);
    EXPECT_EQ(out[2].mouse.wheel, 0);
}

TEST(TerminalInput, ButtonsStayDownFromPressToRelease) {
    InputDecoder d;
    std::vector<InputEvent> out;
    // A report names one button, while an event gives the state of both. Left goes down, right
    // joins it, left is let go while right stays, then right is let go too. The releases move the
    // pointer as well: the last one is on row 4.
    decodeBytes(d, "\x1b[<0;5;3M\x1b[<2;6;3M\x1b[<0;6;3m\x1b[<2;6;4m", t0, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(out[0].mouse.left && !out[0].mouse.right);
    EXPECT_TRUE(out[1].mouse.left && out[1].mouse.right);
    EXPECT_TRUE(!out[2].mouse.left && out[2].mouse.right);
    EXPECT_TRUE(!out[3].mouse.left && !out[3].mouse.right);
    EXPECT_EQ(out[3].mouse.row, 4);
}

TEST(TerminalInput, MalformedMouseReportsChangeNothing) {
    // Too few numbers, empty fields, a letter, cells below 1, a minus sign, a fourth number and
    // the sideways wheel.
    const char* bodies[] = {"",      "0;5",   "0;5;",   ";5;3",    "0;x;3",
                            "0;0;3", "0;5;0", "-1;5;3", "0;5;3;4", "66;5;3" /* sideways */};
    for (const char* body : bodies) {
        // The flags are passed by reference and start as a held left button, so a parser that
        // wrote to them before it had checked the whole body would be caught here.
        bool left = true, right = false;
        EXPECT_FALSE(parseSgrMouse(body, 'M', left, right).has_value()) << body;
        EXPECT_TRUE(left && !right) << body;
    }
    bool left = false, right = false;
    // The body is well formed, so it is the final byte that is refused: only M and m end an SGR
    // report.
    EXPECT_FALSE(parseSgrMouse("0;5;3", 'x', left, right).has_value());
    // Framing: a report split across reads, one cut off by a new sequence.
    InputDecoder d;
    std::vector<InputEvent> out;
    // The cut falls inside a number: "1" and "2" from the two reads must join to column 12. The
    // press also leaves the left button down for the check at the end.
    decodeBytes(d, "\x1b[<0;1", t0, out);
    decodeBytes(d, "2;4M", t0 + 1ms, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].mouse.col, 12);
    EXPECT_EQ(out[0].mouse.row, 4);
    out.clear();
    // An Escape inside an unfinished report ends it and starts a sequence of its own, so the Up
    // key behind it is not lost.
    decodeBytes(d, "\x1b[<0;5\x1b[A", t0 + 2ms, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, keys::Up);
    EXPECT_TRUE(d.left); // the broken report did not release the button
}

// What a terminal answers or a paste carries is never typed in: each
// string is followed by 'x', which must come through alone.
TEST(TerminalInput, StringsThatAreNotKeysAreSkippedWhole) {
    // Exactly as many body bytes as the bound allows. All of them are skipped and the x right
    // behind them is a key again; one byte fewer would leave the x inside the string.
    const std::string big(kMaxEscapeString, 'a');
    // ESC followed by ], P, _, ^ or X opens a string, which ends at ST, that is ESC and a
    // backslash. Any other byte after an inner Escape starts anew: in ESC ]ab ESC g x the string
    // is dropped, then Alt+G and x come through. With nothing behind it, ESC P becomes Alt+P only
    // through the timeout in keysOf. An overlong CSI must be skipped up to its final byte, or its
    // leftover digits would be typed.
    const KeyCase cases[] = {
        {"OSC ended by BEL", "\x1b]0;title\x07x", {'x'}},
        {"OSC ended by ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\x", {'x'}},
        {"DCS", "\x1bP1$r0;1m\x1b\\x", {'x'}},
        {"APC", "\x1b_Gq=1;OK\x1b\\x", {'x'}},
        {"PM", "\x1b^secret\x1b\\x", {'x'}},
        {"SOS", "\x1bXhello\x1b\\x", {'x'}},
        {"keys inside a string stay inert", "\x1bP\r\tq\x7f\x1b\\x", {'x'}},
        {"Escape inside ends it and starts anew", "\x1b]ab\x1bgx", {keys::AltG, 'x'}},
        {"CAN cancels", "\x1b]abc\x18x", {'x'}},
        {"unknown CSI to its final", "\x1b[?12;4$yx", {'x'}},
        {"CSI with intermediates", "\x1b[1 qx", {'x'}},
        {"overlong CSI skipped to its final",
         "\x1b[" + std::string(2 * kMaxCsiLength, '1') + "~x",
         {'x'}},
        // Typed alone, the introducers are the user's Alt+Shift keys.
        {"Alt+Shift+P alone", "\x1bP", {keys::AltP}},
        {"Alt+_ alone", "\x1b_", {keys::AltMinus}},
        // A string with no end is given up at the bound.
        {"bound", "\x1b]" + big + "x", {'x'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysOf(c.bytes), c.keys) << c.name;
}

TEST(TerminalInput, BracketedPasteIsCharactersOnly) {
    // Between ESC [200~ and ESC [201~ control bytes lose their meaning. In the second row CR LF
    // makes one Enter, while the Tab, the Escape and the DEL are dropped; the CR behind the end
    // marker arrives in the same read and so is a pasted Enter. ESC [A leaves '[' and 'A', since
    // only the Escape goes. A CR typed before the start marker does not pair with an LF inside the
    // paste, so these are two breaks.
    const KeyCase cases[] = {
        {"text", "\x1b[200~hi there\x1b[201~", {'h', 'i', ' ', 't', 'h', 'e', 'r', 'e'}},
        // A line break is one Enter, which the text lines alone take (as pasted).
        {"a line break, no Tab or Escape",
         "\x1b[200~a\r\n\tb\x1b\x7f\x1b[201~\r",
         {'a', keys::Enter, 'b', keys::Enter}},
        {"CR, LF and CR LF each one break",
         "\x1b[200~a\rb\nc\r\n\r\nd\n\ne\x1b[201~",
         {'a', keys::Enter, 'b', keys::Enter, 'c', keys::Enter, keys::Enter, 'd', keys::Enter,
          keys::Enter, 'e'}},
        {"CR LF split across the start",
         "\r\x1b[200~\nx\x1b[201~",
         {keys::Enter, keys::Enter, 'x'}},
        {"no Alt keys or sequences", "\x1b[200~\x1bq\x1b[A\x1b[201~", {'q', '[', 'A'}},
        {"UTF-8 as code page 437", "\x1b[200~\xc3\xa9\x1b[201~", {130}},
        {"control glyphs as character keys",
         "\x1b[200~\xe2\x86\x90\xe2\x99\xaa\x1b[201~",
         {kCharKey + 0x2190, kCharKey + 0x266A}},
        // Bytes right behind the end marker are still the paste: the Enter
        // too is a pasted line break, which only the text lines take.
        {"embedded end marker",
         "\x1b[200~x\x1b[201~\x1b"
         "eVICTIM\r",
         {'x', 'e', 'V', 'I', 'C', 'T', 'I', 'M', keys::Enter}},
        {"Ctrl+C, Ctrl+Z and Ctrl+\\ inert", "\x1b[200~a\x03\x1a\x1c\x1b[201~", {'a'}},
        {"end marker alone dropped", "\x1b[201~x", {'x'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysOf(c.bytes), c.keys) << c.name;
}

// A read may end anywhere, so the mode, a half-seen terminator and a CR that may have an LF to
// come must all outlive the call.
TEST(TerminalInput, StringsAndPastesAcrossReads) {
    struct Read {
        // Counted from t0, not from the read before.
        std::chrono::milliseconds at;
        std::string bytes;
    };
    // As with Escape, the limits themselves lie outside: at kStringPause the x is a key, one
    // millisecond earlier it is still skipped. The same holds for kPasteEndPause, where ESC q is
    // pasted as a plain q just inside the pause and is Alt+Q once the pause is reached.
    struct Case {
        const char* name;
        std::vector<Read> reads;
        std::vector<int> keys;
    } cases[] = {
        {"terminator split", {{0ms, "\x1b]0;t\x1b"}, {100ms, "\\x"}}, {'x'}},
        {"body split", {{0ms, "\x1bPab"}, {100ms, "cd\x1b\\x"}}, {'x'}},
        {"lost terminator: keys after the pause", {{0ms, "\x1b]0;t"}, {kStringPause, "x"}}, {'x'}},
        {"just inside the pause still skipped",
         {{0ms, "\x1b]0;t"}, {kStringPause - 1ms, "x"}, {kStringPause + 1s, "y"}},
         {'y'}},
        {"overlong CSI split: skipped to its final",
         {{0ms, "\x1b[" + std::string(kMaxCsiLength + 1, '1')}, {10ms, "11;5~x"}},
         {'x'}},
        {"paste end split",
         {{0ms, "\x1b[200~a\x1b[20"}, {10ms, "1~"}, {200ms, "\x1bq"}},
         {'a', keys::AltQ}},
        {"paste CR LF split: one break",
         {{0ms, "\x1b[200~a\r"}, {10ms, "\nb\x1b[201~"}, {200ms, "\x1bq"}},
         {'a', keys::Enter, 'b', keys::AltQ}},
        {"bytes within the pause after the end are the paste",
         {{0ms, "\x1b[200~a\x1b[201~"}, {kPasteEndPause - 1ms, "\x1bq\r"}, {1s, "\x1bq"}},
         {'a', 'q', keys::Enter, keys::AltQ}},
        {"bytes past the pause after the end are keys",
         {{0ms, "\x1b[200~a\x1b[201~"}, {kPasteEndPause, "\x1bq\r"}},
         {'a', keys::AltQ, keys::Enter}},
        {"paste without end: keys after the pause",
         {{0ms, "\x1b[200~a"}, {kStringPause, "\x1bq"}},
         {'a', keys::AltQ}},
    };
    for (const auto& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> out;
        for (const auto& r : c.reads)
            decodeBytes(d, r.bytes, t0 + r.at, out);
        // Long enough to free an Escape held since the last read; strings and pastes are ended by
        // the later reads in the rows themselves.
        decodeTimeout(d, t0 + c.reads.back().at + kEscapeDelay, out);
        std::vector<int> got;
        for (const auto& e : out)
            if (e.kind == InputEvent::Key) got.push_back(e.key);
        EXPECT_EQ(got, c.keys) << c.name;
        // No row may leave the decoder waiting for a string, a paste or an Escape, even an hour
        // on.
        EXPECT_FALSE(decoderWait(d, t0 + 1h).has_value()) << c.name;
    }
}

// What a paste drops is told once, so the paste rings one bell; the end
// marker is waited on until the pause has passed.
TEST(TerminalInput, APasteTellsOfWhatItDropsOnce) {
    const struct {
        const char* name;
        std::string bytes;
        // Counts events, not bytes: in the second row both an Escape and Ctrl+Z are dropped, yet
        // one event comes. In the last row the CR is kept as Enter and only the Tab is dropped.
        int drops;
    } cases[] = {
        {"plain text", "\x1b[200~abc\x1b[201~", 0},
        {"controls", "\x1b[200~a\r\x03b\x1b\x1a\x1b[201~", 1},
        {"a marker with bytes behind it", "\x1b[200~a\x1b[201~b\x1b[201~", 1},
        {"each paste its own", "\x1b[200~\r\x1b[201~\x1b[200~\t\x1b[201~", 1},
    };
    for (const auto& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> out;
        decodeBytes(d, c.bytes, t0, out);
        EXPECT_EQ(
            std::count_if(out.begin(), out.end(),
                          [](const InputEvent& e) { return e.kind == InputEvent::PasteDrop; }),
            c.drops)
            << c.name;
        // Keys from a paste carry the mark that tells them from typed ones, also those behind an
        // end marker; the PasteDrop event does not carry it.
        for (const auto& e : out)
            EXPECT_EQ(e.pasted, e.kind == InputEvent::Key) << c.name;
        // All bytes came at t0, so 40ms later the pause has that much less to run.
        EXPECT_EQ(decoderWait(d, t0 + 40ms), kPasteEndPause - 40ms) << c.name;
        decodeTimeout(d, t0 + kPasteEndPause, out);
        // Only now do bytes count as typed again. Leaving the paste at its end marker would let
        // text placed behind an embedded marker act as keys.
        EXPECT_EQ(d.mode, InputMode::Keys) << c.name;
    }
}

TEST(TerminalInput, OutOfRangeMouseNumbersAreDropped) {
    // 300000000 still fits a 32-bit int, so it tests the bound on cells, while the rows of nines
    // do not fit one and must not wrap round to a valid number. 10000 is one past the bound.
    const char* bodies[] = {"0;300000000;5", "0;5;300000000", "0;99999999999999999999;5",
                            "99999999999;5;5", "0;10000;5"};
    for (const char* body : bodies) {
        bool left = false, right = false;
        EXPECT_FALSE(parseSgrMouse(body, 'M', left, right).has_value()) << body;
        // The button field alone would be a left press in most rows; a refused report must not
        // apply it.
        EXPECT_FALSE(left) << body;
    }
    bool left = false, right = false;
    auto edge = parseSgrMouse("0;9999;9999", 'M', left, right);
    ASSERT_TRUE(edge.has_value());
    // The bound itself is allowed: 9999 passes where 10000 above fails.
    EXPECT_EQ(edge->col, kMaxReportCell);
    // Through the decoder: the report is gone, the key after it stays.
    EXPECT_EQ(keysOf("\x1b[<0;300000000;5Mx"), std::vector<int>{'x'});
    // The parameters of key sequences are held to the same care: the number is too large, so the
    // sequence gives no key, and the x behind its final byte survives.
    EXPECT_EQ(keysOf("\x1b[99999999999999999999;5~x"), std::vector<int>{'x'});
}

TEST(TerminalInput, AltTableCoversTheProgramsKeys) {
    // BIOS scan codes follow the rows of the keyboard, not the alphabet: q to p are 16 to 25, a to
    // l 30 to 38 and z to m 44 to 50. The digits run from 120 for 1, with 0 after 9 at 129.
    const std::pair<char, int> letters[] = {
        {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},
        {'i', 23},  {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},  {'d', 32},  {'f', 33},
        {'g', 34},  {'h', 35},  {'j', 36},  {'k', 37},  {'l', 38},  {'z', 44},  {'x', 45},
        {'c', 46},  {'v', 47},  {'b', 48},  {'n', 49},  {'m', 50},  {'1', 120}, {'2', 121},
        {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125}, {'7', 126}, {'8', 127}, {'9', 128},
        {'0', 129}, {'-', 130}, {'=', 131}};
    for (auto [c, scan] : letters)
        EXPECT_EQ(altKey(static_cast<unsigned char>(c)), ext(scan)) << c;
    // Zero means that there is no Alt key for the byte.
    EXPECT_EQ(altKey(0x01), 0);
}

} // namespace
