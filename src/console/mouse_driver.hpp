// The mouse interface over the platform's mouse service. The answer of the
// reset is kept by the caller (AppState::mousePresent); after a reset that
// found no mouse, callers make no other call.
#pragma once

namespace mql {

bool resetMouse(); // true when a mouse driver answered
void showPointer();
void hidePointer();
void setPointerRange(int xMin, int yMin, int xMax, int yMax);
void readMouse(bool& left, bool& right, int& x, int& y);
// As above, with the wheel's notches since the last read (negative up);
// every read takes them, so only the reader that acts on them asks.
void readMouse(bool& left, bool& right, int& x, int& y, int& wheel);
int readWheel();
// Lines one wheel notch scrolls, as in most programs (an arrow key moves one).
constexpr int kWheelLines = 3;
// Reads until the left button is up, waiting in the platform between
// readings: one press acts once.
void waitForLeftRelease();

// The cell under a position in driver units (8 per cell).
inline int unitsToColumn(int x) {
    return x / 8 + 1;
}
inline int unitsToRow(int y) {
    return y / 8 + 1;
}

} // namespace mql
