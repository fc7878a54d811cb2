// The recipe on the PC screen: an attribute layer laid over rows a viewer
// has already printed. Each colour becomes the nearest of the PC's 16; with
// no recipe nothing is touched, so the screen is the viewer's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mql::paint {

struct ScreenPaint {
    // [row][display column]: a PC colour, or -1 to keep the cell's.
    std::vector<std::vector<int8_t>> fg, bg;
};

// The recipe as typed (one that does not parse paints nothing) over rows as
// the screen holds them (code page 437), shown on `windowBackground`.
ScreenPaint screenPaint(const std::string& recipe, const std::vector<std::string>& rows,
                        int windowBackground);
// Colours screen row `screenRow`, columns [left, left + width), with the
// figure's row `row` from its display column `firstColumn` (0-based).
void paintScreenRow(const ScreenPaint& paint, size_t row, int screenRow, int left, int width,
                    int firstColumn);

} // namespace mql::paint
