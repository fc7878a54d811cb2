// What the font chooser learns about the fonts, kept for the run, and the
// readings over every font that its filters need.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app_state.hpp"
#include "fonts/font_filters.hpp"
#include "fonts/font_glyphs.hpp"
#include "fonts/font_sample.hpp"

namespace mql {

constexpr int kChooserKeysRow = 24;

// What the chooser learns about the fonts, kept for the run: the fonts never
// change, and the widths stay true while the text and the settings do.
struct ChooserMemory {
    std::vector<std::string> catalogue; // the font paths the rest was learnt for
    FontSampler sampler;
    std::string widthsFor;
    std::unordered_map<std::string, bool> fits; // by font path
};

ChooserMemory& chooserMemory();
// What was learnt of another catalogue (a test's, a fuzzer's) is dropped.
void rememberCatalogue(const AppState& s);
// The font FIGlet opens for the catalogue's path, from the run's glyph cache.
const std::optional<FontGlyphs>& glyphsOf(const AppState& s, int font, bool* tooLarge = nullptr);
bool tooLargeToRead(const AppState& s, int font);
// The characters of the text (or the name) the font leaves out, as Alt+G's
// notice finds them; nothing when the font cannot be read or the custom
// parameters draw with other glyphs.
std::optional<std::string> missingOf(const AppState& s, int font);
// What the widths learnt hold for: the width, justification, parameters, text.
std::string widthsKey(const AppState& s);
// UTF-8 text on the chooser's blue, cut at the row's end.
void printAt(int row, int col, int fg, const std::string& text);
// FIGlet draws the text with every font whose width is not known yet. False
// when Escape ended the check; what was learnt so far is kept.
bool checkWidths(const AppState& s);
// Every font read for what the filters ask. Nothing when Escape ended the
// reading; what was read so far is kept for the next time.
std::optional<FontFacts> gatherFacts(const AppState& s, bool withWidths);

} // namespace mql
