// The PC mouse driver service (interrupt 33h) with its published model:
// positions in units of 8 per character cell, a hide counter that starts at -1
// after the reset, ranges that clamp the position, and the left button down
// from its press report to its release report.
#pragma once

#include <cstdint>

namespace mql::pc {

// Functions used: 0 reset (AX = -1 when present), 1 show, 2 hide, 3 read
// (BX bit 0 left, bit 1 right, CX x, DX y; BH the wheel's notches since the
// last read as a signed byte, negative up, as the wheel mouse drivers give
// it), 7 x range, 8 y range (CX min, DX max). Other functions leave the
// values unchanged.
void mouseInterrupt(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

// For tests and diagnostics: the driver's hide counter (0 = visible).
int mouseHideCounter();

} // namespace mql::pc
