// The BIOS keyboard, the speaker and the one-second pause.
//
// A key is an int: 0 is "nothing waiting", 1-255 a plain character (Enter 13,
// Escape 27, Backspace and Ctrl+H 8), and kExtended + scan code an extended key,
// which the BIOS delivers as character 0 followed by the scan code. A typed
// character without a code of 32 or above (a Cyrillic letter, or the heart
// of code 3) is kCharKey + its Unicode code point; outside the line editors it
// is an extended key no command is bound to.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace mql::pc {

constexpr int kExtended = 0x100;
constexpr int ext(int scan) {
    return kExtended + scan;
}
constexpr bool isExtended(int key) {
    return key >= kExtended;
}
constexpr int scanCode(int key) {
    return key - kExtended;
}
constexpr int kCharKey = 0x1000000;
constexpr bool isCharKey(int key) {
    return key >= kCharKey;
}
// The key a typed character makes: its code, kCharKey + the code point for
// one the code page lacks or has below 32, 0 for a control character.
int keyForCharacter(char32_t cp);
// What a key types, in UTF-8; empty for a key that types nothing.
std::string keyCharacter(int key);

namespace keys {
constexpr int Enter = 13, Escape = 27, Backspace = 8, Tab = 9, Space = 32;
constexpr int AltQ = ext(16), AltW = ext(17), AltE = ext(18), AltR = ext(19), AltT = ext(20),
              AltY = ext(21), AltU = ext(22), AltI = ext(23), AltO = ext(24), AltP = ext(25);
constexpr int AltA = ext(30), AltS = ext(31), AltD = ext(32), AltF = ext(33), AltG = ext(34),
              AltH = ext(35), AltJ = ext(36), AltK = ext(37), AltL = ext(38);
constexpr int AltZ = ext(44), AltX = ext(45), AltC = ext(46), AltV = ext(47), AltB = ext(48),
              AltN = ext(49), AltM = ext(50);
constexpr int Alt1 = ext(120), Alt2 = ext(121), Alt0 = ext(129), AltMinus = ext(130),
              AltEquals = ext(131);
constexpr int F1 = ext(59), F2 = ext(60), F5 = ext(63), F6 = ext(64), F10 = ext(68), F11 = ext(133),
              F12 = ext(134);
constexpr int Home = ext(71), Up = ext(72), PgUp = ext(73), Left = ext(75), Right = ext(77),
              End = ext(79), Down = ext(80), PgDn = ext(81), Ins = ext(82), Del = ext(83);
constexpr int CtrlLeft = ext(115), CtrlRight = ext(116), CtrlEnd = ext(117), CtrlPgDn = ext(118),
              CtrlHome = ext(119), CtrlPgUp = ext(132);
} // namespace keys

// Thrown by whatever reads input once the terminal has ended the program on
// the user's word (Escape on its too-small notice). Not a failure: the program
// ends with status 0, as on the quit command, its workspace removed.
struct QuitRequested {};

// Next waiting key, or 0 at once when none is waiting.
int readKey();
// The next key, waiting in the platform until one comes.
int waitKey();
bool keyWaiting();
void discardKeys();
// For a loop that lets Escape stop work while keys typed before stay waiting:
// the mark is the keys waiting now; an Escape typed after it is taken out.
std::size_t keyMark();
bool takeEscapeAfter(std::size_t mark);
// While a text is assigned, F5 delivers it one character per read. Empty
// text makes F5 an ordinary key again.
void setF5Text(const std::string& utf8);
// Puts keys straight into the keyboard buffer, as if typed before now.
void typeAhead(std::initializer_list<int> keys);
// Whether the key last read came from a bracketed paste.
bool lastKeyPasted();
// Drops the pasted keys waiting at the front of the buffer (the rest of a
// paste that cannot be taken); answers how many. With `toLineBreak` a pasted
// line break ends the drop and stays waiting.
std::size_t dropPastedKeys(bool toLineBreak = false);
// A line break inside a paste is dropped, so no paste can press Enter. While
// the text lines are edited it is kept, as Enter read with lastKeyPasted().
void keepPastedLineBreaks(bool keep);

// Blocks until the next input event (key, mouse, resize). Every polling loop
// that finds nothing calls this, so an idle program uses no CPU.
void waitForInput();
// One second, or until a key is waiting; the key is left for the next reader.
void pauseOneSecond();

void beep();
// A paste's one bell, for whatever of it is dropped: the first call of a
// paste rings, the rest of it stays quiet until a key is typed.
void pasteBeep();

// BIOS code as text for diagnostics: "65 'A'" or "0,72".
std::string describeKey(int key);

} // namespace mql::pc
