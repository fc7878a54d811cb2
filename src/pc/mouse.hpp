// The PC mouse driver service (interrupt 33h) with its published model:
// positions in units of 8 per character cell, ranges that clamp the position,
// and the left button down from its press report to its release report. The
// pointer is the terminal's own: show (1) and hide (2) are taken and change
// nothing, as no PC pointer is drawn.
#pragma once

#include <cstdint>

namespace mql::pc {

// Functions used: 0 reset (AX = -1 when present), 3 read
// (BX bit 0 left, bit 1 right, CX x, DX y; BH the wheel's notches since the
// last read as a signed byte, negative up, as the wheel mouse drivers give
// it), 7 x range, 8 y range (CX min, DX max). Other functions leave the
// values unchanged.
void mouseInterrupt(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

} // namespace mql::pc
