// Which characters a FIGlet font can draw, read from the font file itself.
// FIGlet stays the judge of what it renders; this table only explains the
// gaps it leaves without a word (font_missing.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/app_state.hpp"
#include "os/paths.hpp"

namespace mql {

enum class Glyph : uint8_t { None, Blank, Drawn };

struct FontGlyphs {
    // Codes 0-255: FIGlet takes each byte of its text as one code.
    std::array<Glyph, 256> glyph{};
    // Codes past 255, which FIGlet reaches only when it reads UTF-8.
    std::unordered_map<char32_t, Glyph> unicodeGlyph;
    // Code 0 is FIGlet's glyph for every character the font lacks.
    bool hasMissingGlyph = false;
    // Rows of every character, as FIGlet takes the header (at least 1).
    int height = 0;
    int baseline = 0;
    // Equal for two fonts that draw the same: height, baseline, layout and
    // print direction, and every glyph's rows as FIGlet keeps them with the
    // hard blank made one mark. Comments and the header's widths play no part.
    std::string drawKey;
};

// The glyph FIGlet finds for a code (None when the font has none).
Glyph glyphOf(const FontGlyphs& font, char32_t code);

// A FIGlet 2 or TOIlet font as FIGlet 2.2.5 reads it: the header, the 95
// printable ASCII characters and the 7 German ones in their fixed order, then
// characters tagged with a decimal, 0x hex or 0 octal code (negative codes
// skipped); glyph rows in UTF-8. A font cut short has empty rows for what is
// past its end, as FIGlet loads it. Nothing when FIGlet refuses the text.
std::optional<FontGlyphs> parseFontGlyphs(std::string_view font);
// The same from a file, zipped or not; a .tlf file must hold a TOIlet font
// and any other a FIGlet one, as FIGlet demands. Nothing when it cannot be
// read; `tooLarge` tells a file (or zipped member) past kFontReadBound, which
// is not read at all.
std::optional<FontGlyphs> readFontGlyphs(const std::string& path, bool* tooLarge = nullptr);
// The font FIGlet opens for "-f fontPath": with a .flf or .tlf it ends in
// dropped, that name's .flf when there is such a file, else its .tlf.
std::optional<FontGlyphs> openFontGlyphs(const std::string& fontPath, bool* tooLarge = nullptr);

// What the fonts read in this run told, by the file FIGlet opens: a file is
// read again only when its stamp has changed, and only its stamp is kept.
struct GlyphCache {
    struct Read {
        os::FileStamp stamp;
        std::optional<FontGlyphs> glyphs;
        bool tooLarge = false;
    };
    std::unordered_map<std::string, Read> byFile;
};
// openFontGlyphs through the AppState's cache (the chooser's and Alt+G's).
const std::optional<FontGlyphs>& cachedFontGlyphs(const AppState& s, const std::string& fontPath,
                                                  bool* tooLarge = nullptr);
// That font is zipped with a member declared past kFontReadBound: FIGlet
// would spill it into a scratch file, so no run is started for it unasked.
bool zippedFontPastBound(const std::string& fontPath);

} // namespace mql
