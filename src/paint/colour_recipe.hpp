// Alt+P's colour recipe: how the FIGure's cells are painted after FIGlet drew
// them. FIGURE.TXT never changes; every screen and export applies the recipe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql::paint {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A colour as the user named it: one of the 16 terminal colours (`named`,
// ANSI order: 0 black .. 7 white, 8-15 their bright forms) or any #rrggbb
// (`named` -1). A named colour stays named in every export, so a terminal's
// own theme shows it.
struct Colour {
    Rgb rgb;
    int named = -1;
    bool operator==(const Colour&) const = default;
};

struct ColourRecipe {
    enum Kind { None, Solid, Rainbow, Metal, Gradient } kind = None;
    std::vector<Colour> stops; // Solid: one; Gradient: 2 to 4
    char direction = 'h';      // Gradient: h, v or d
    std::optional<Colour> background;
    bool operator==(const ColourRecipe&) const = default;
};

// Words are matched without regard to case and separated by blanks:
//   none | <colour> | rainbow | metal | <colour> <colour> [..4] [h|v|d]
//   then optionally "on <colour>"; <colour> is a name ("red", "bright red",
//   "brightred") or #rrggbb. A blank recipe is none. Nothing on an error.
std::optional<ColourRecipe> parseColourRecipe(std::string_view text);

// The RGB each of the 16 names stands for (the PC's own palette).
Rgb namedRgb(int named);
// The agetty/ANSI name of a named colour, "brightred" style.
std::string colourName(int named);

} // namespace mql::paint
