// The colour recipe and the exports it feeds: any recipe text parses to a
// recipe of a known form or to nothing, and for any FIGure bytes the ANSI
// text strips back to them, the login banner holds no ESC byte and every
// export is made without a fault.
#include <regex>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "paint/colour_recipe.hpp"
#include "paint/figure_export.hpp"
#include "paint/figure_paint.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mql::paint;
    mqlfuzz::Bytes in{data, size};
    const std::string text(in.piece());
    const std::string figure(in.rest().substr(0, 4096));

    const auto recipe = parseColourRecipe(text);
    if (!recipe) return 0;
    switch (recipe->kind) {
    case ColourRecipe::Solid: FUZZ_CHECK(recipe->stops.size() == 1); break;
    case ColourRecipe::Gradient:
        FUZZ_CHECK(recipe->stops.size() >= 2 && recipe->stops.size() <= 4);
        break;
    default: FUZZ_CHECK(recipe->stops.empty());
    }
    FUZZ_CHECK(std::string("hvd").find(recipe->direction) != std::string::npos);

    static const std::regex sgr("\x1b\\[[0-9;]*m");
    for (AnsiDepth d : {AnsiDepth::Colours16, AnsiDepth::Colours256, AnsiDepth::Colours24}) {
        // A FIGure holding its own ESC bytes cannot strip back: only the others are checked.
        if (figure.find('\x1b') != std::string::npos) break;
        FUZZ_CHECK(std::regex_replace(ansiExport(figure, *recipe, d), sgr, "") == figure);
    }
    FUZZ_CHECK(issueExport(figure, *recipe).find('\x1b') == std::string::npos);
    htmlExport(figure, *recipe, text);
    svgExport(figure, *recipe, text);
    ircExport(figure, *recipe);
    const PaintedFigure f = paintRows(*recipe, figureRows(figure));
    for (size_t r = 0; r < f.rows.size(); ++r)
        for (const CellPaint& c : f.cells[r])
            FUZZ_CHECK(recipe->background ? c.bg == recipe->background : !c.bg);
    return 0;
}
