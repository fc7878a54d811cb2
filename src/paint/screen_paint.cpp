#include "paint/screen_paint.hpp"

#include <array>

#include "paint/figure_paint.hpp"
#include "pc/code_page.hpp"
#include "pc/screen.hpp"

namespace mql::paint {

namespace {

// ANSI's order (red second) to the PC's (blue second).
constexpr std::array<int8_t, 16> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int8_t pcColour(const Colour& c) {
    return kAnsiToPc[static_cast<size_t>(named16(c))];
}

} // namespace

ScreenPaint screenPaint(const std::string& recipe, const std::vector<std::string>& rows,
                        int windowBackground) {
    ScreenPaint out;
    const auto parsed = parseColourRecipe(recipe);
    if (!parsed || *parsed == ColourRecipe{}) return out;
    // Coloured as the viewers show the row: its characters when it is UTF-8
    // the screen shows as such, else a code page glyph a byte.
    std::vector<std::string> shown;
    for (const std::string& row : rows)
        shown.push_back(pc::screenFormOfLine(row));
    const PaintedFigure f = paintRows(*parsed, std::move(shown));
    for (const auto& cells : f.cells) {
        auto& fg = out.fg.emplace_back(cells.size(), int8_t{-1});
        auto& bg = out.bg.emplace_back(cells.size(), int8_t{-1});
        for (size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].bg) bg[c] = pcColour(*cells[c].bg);
            if (!cells[c].fg) continue;
            fg[c] = pcColour(*cells[c].fg);
            // Blue on the blue window would hide the letters: its other half shows them.
            const int under = bg[c] >= 0 ? bg[c] : windowBackground;
            if (fg[c] == under) fg[c] = static_cast<int8_t>(fg[c] ^ 8);
        }
    }
    return out;
}

void paintScreenRow(const ScreenPaint& paint, size_t row, int screenRow, int left, int width,
                    int firstColumn) {
    if (row >= paint.fg.size() || firstColumn < 0) return;
    auto& screen = pc::screen();
    bool changed = false;
    for (int x = 0; x < width && left + x <= pc::kScreenCols; ++x) {
        const size_t c = static_cast<size_t>(firstColumn + x);
        if (c >= paint.fg[row].size()) break;
        pc::Cell& cell = screen.at(screenRow, left + x);
        if (paint.fg[row][c] >= 0) cell.fg = static_cast<uint8_t>(paint.fg[row][c]);
        if (paint.bg[row][c] >= 0) cell.bg = static_cast<uint8_t>(paint.bg[row][c]);
        changed = true;
    }
    if (changed) ++screen.generation;
}

} // namespace mql::paint
