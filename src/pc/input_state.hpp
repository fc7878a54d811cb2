// The input state the keyboard, the mouse and the backend share (not for use
// outside src/pc): the keyboard buffer, the mouse model and the events held
// behind a button change.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "pc/backend.hpp"

namespace mql::pc::detail {

struct MouseModel {
    bool present = false;
    int x = 0, y = 0;
    bool left = false, right = false;
    int wheel = 0; // notches since the last read, as a signed byte holds them
    int xMin = 0, xMax = 639, yMin = 0, yMax = 199;
};

// Marks a pasted key in the buffer; readKey takes the mark off.
constexpr int kPastedKey = 0x40000000;

struct InputState {
    std::unique_ptr<Backend> backend;
    std::deque<int> keys;
    bool lastPasted = false;
    bool keepPastedBreaks = false;
    bool pasteRung = false; // the paste now coming has had its one bell
    std::vector<int> f5;
    MouseModel mouse;
    // Events that came behind a button change in the same batch. The program
    // polls the button state, so a quick click (press and release in one
    // read) must show its press until the program next waits.
    std::deque<InputEvent> held;
};

extern InputState g_input;

// True when the report changed a button.
bool applyMouse(const MouseReport& m);
// Takes in input up to and including the next button change. Events held
// behind a change wait for the next wait, which takes them without blocking.
void pump(std::chrono::milliseconds timeout, bool* gotAny = nullptr);

} // namespace mql::pc::detail
