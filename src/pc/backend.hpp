// What a backend provides: the real terminal (ncursesw) or the headless twin
// that tests drive. Screen, keyboard and mouse are the same for both.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.hpp"

namespace mql::pc {

struct MouseReport {
    int col = 1; // cell, 1-based
    int row = 1;
    bool left = false;  // left button down after this report
    bool right = false; // right button down after this report
    int wheel = 0;      // wheel notches: -1 up (away from the user), 1 down; buttons unchanged
};

struct InputEvent {
    // Quit: the user ended the program where it cannot be shown (a key
    // read then throws QuitRequested). PasteDrop: a paste held bytes that are
    // no text (controls, Escape); they were dropped, and the paste owes its
    // one bell.
    enum Kind { Key, Mouse, Resize, Quit, PasteDrop } kind = Key;
    int key = 0; // BIOS key code
    MouseReport mouse{};
    bool pasted = false; // a character of a bracketed paste
};

struct Backend {
    virtual ~Backend() = default;
    // Shows the screen (only what changed, where the backend can tell).
    virtual void present(const TextScreen& s) = 0;
    // Text printed while the screen is still in line mode, as it arrives.
    virtual void lineText(std::string_view cp437) = 0;
    // Collects input events. timeout < 0: wait until there is one;
    // 0: only what is already there; > 0: wait at most that long.
    virtual void collect(std::chrono::milliseconds timeout, std::vector<InputEvent>& out) = 0;
    virtual bool hasMouse() = 0;
    // The descriptor that becomes readable when input comes; -1 when there is
    // none to watch (then input is looked for when a wait times out).
    virtual int inputDescriptor() { return -1; }
    virtual void bell() = 0;
    // Columns a character takes on the display, as wcwidth answers in a UTF-8
    // locale: 2 wide, 0 a combining mark, -1 one it cannot draw.
    virtual int charWidth(char32_t cp) { return cp < 32 || cp == 127 ? -1 : 1; }
    // The terminal's clipboard sequence (OSC 52), written whole after the
    // screen is shown, so it never lands inside a half-drawn frame.
    virtual void sendClipboard(std::string_view sequence) = 0;
    // Around an outside program that gets the real terminal.
    virtual void leaveForProgram() = 0;
    virtual void returnFromProgram() = 0;
    // The program ends: restore the terminal and leave the last words visible.
    virtual void finish(const TextScreen& s) = 0;
};

// Installs the backend the program runs on; resets the screen (Unicode text
// off), keyboard and mouse state. The previous backend is dropped.
void installBackend(std::unique_ptr<Backend> backend);
Backend& backend();
// Restores the terminal and prints the last words. Safe to call twice.
void shutdownPlatform();
// Takes what input has come into the keyboard buffer, waiting at most
// `timeout` for it: for loops that wait on something else as well.
void takeInput(std::chrono::milliseconds timeout);

} // namespace mql::pc
