// The colour of every cell of a FIGure under a recipe: a pure function of the
// recipe and the FIGure's rows. Columns are display columns, so a wide
// character takes two and a combining mark none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/colour_recipe.hpp"

namespace mql::paint {

// One character of a row: its bytes, its first display column (0-based) and
// its width. A byte that is no UTF-8 is one character of one column.
struct Glyph {
    size_t offset = 0, length = 0;
    int column = 0;
    int width = 1;
    bool blank = true; // a blank, or a control (CR) that shows nothing
};
std::vector<Glyph> splitRow(std::string_view row);
int displayWidth(char32_t cp);

struct CellPaint {
    std::optional<Colour> fg, bg;
    bool operator==(const CellPaint&) const = default;
};

struct PaintedFigure {
    std::vector<std::string> rows; // without their line feeds
    std::vector<std::vector<Glyph>> glyphs;
    std::vector<std::vector<CellPaint>> cells; // [row][display column]
    int columns = 0;                           // the widest row
};

// The recipe colours the non-blank cells; blanks only get the background. A
// gradient runs across the bounding box of the non-blank cells.
PaintedFigure paintRows(const ColourRecipe& recipe, std::vector<std::string> rows);
// The FIGure as a file holds it: a line feed ends each row.
std::vector<std::string> figureRows(std::string_view text);

// The nearest of the 16 named colours (ANSI order) and of xterm's 256.
int nearest16(Rgb rgb);
int nearest256(Rgb rgb);
// The named colour a cell shows where only 16 exist.
inline int named16(const Colour& c) {
    return c.named >= 0 ? c.named : nearest16(c.rgb);
}
std::string hexOf(Rgb rgb); // "#rrggbb"

} // namespace mql::paint
