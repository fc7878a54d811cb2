/*
 * Turns calls on the mouse interrupt into plain functions: a function number goes in through AX,
 * and the answers come back in the same four 16-bit values. The shorter readers and the release
 * wait all end in the five-argument readMouse.
 */
#include "console/mouse_driver.hpp"

#include <cstdint>

#include "pc/keyboard.hpp"
#include "pc/mouse.hpp"

namespace mql {

namespace {

void call(int16_t fn, int16_t cxIn = 0, int16_t dxIn = 0) {
    int16_t ax = fn, bx = 0, cx = cxIn, dx = dxIn;
    pc::mouseInterrupt(ax, bx, cx, dx);
}

} // namespace

bool resetMouse() {
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    pc::mouseInterrupt(ax, bx, cx, dx);
    // AX goes in as 0, so only an explicit answer of -1 counts as a mouse.
    return ax == -1;
}

void showPointer() {
    call(1);
}

void hidePointer() {
    call(2);
}

void setPointerRange(int xMin, int yMin, int xMax, int yMax) {
    call(7, static_cast<int16_t>(xMin), static_cast<int16_t>(xMax));
    call(8, static_cast<int16_t>(yMin), static_cast<int16_t>(yMax));
}

void readMouse(bool& left, bool& right, int& x, int& y, int& wheel) {
    left = right = false;
    x = y = 0;
    int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    pc::mouseInterrupt(ax, bx, cx, dx);
    left = (bx & 1) != 0;
    right = (bx & 2) != 0;
    x = cx;
    y = dx;
    // The wheel count is the signed high byte of BX: 0xFF01 gives the left button held and -1
    // notch.
    wheel = static_cast<int8_t>(static_cast<uint16_t>(bx) >> 8);
}

void readMouse(bool& left, bool& right, int& x, int& y) {
    int wheel = 0;
    readMouse(left, right, x, y, wheel);
}

int readWheel() {
    bool left = false, right = false;
    int x = 0, y = 0, wheel = 0;
    readMouse(left, right, x, y, wheel);
    return wheel;
}

void waitForLeftRelease() {
    for (;;) {
        bool left = false, right = false;
        int x = 0, y = 0;
        readMouse(left, right, x, y);
        if (!left) return;
        pc::waitForInput();
    }
}

} // namespace mql
