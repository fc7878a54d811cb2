// Which characters a FIGlet font can draw, read from the font file itself.
// FIGlet stays the judge of what it renders; this only explains the gaps it
// leaves without a word.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mql {

enum class Glyph : uint8_t { None, Blank, Drawn };

struct FontGlyphs {
    // Codes 0-255: FIGlet takes each byte of its text as one code.
    std::array<Glyph, 256> glyph{};
    // Code 0 is FIGlet's glyph for every character the font lacks.
    bool hasMissingGlyph = false;
    // From the header: rows per glyph and the rows down to the baseline.
    int height = 0;
    int baseline = 0;
    // Equal for fonts that draw the same: header numbers that shape the
    // output, and the glyphs with the hard blank normalised, comments left out.
    std::string drawKey;
};

// A FIGlet 2 font: the header, the 95 printable ASCII characters and the 7
// German ones in their fixed order, then characters tagged with a decimal,
// 0x hex or 0 octal code (negative codes skipped). Nothing when the text is
// not such a font or is cut short.
std::optional<FontGlyphs> parseFontGlyphs(std::string_view font);
// The height, baseline and drawKey of a font that parses.
void readDrawingFacts(std::string_view font, FontGlyphs& glyphs);
// The same from a file; nothing when it cannot be read.
std::optional<FontGlyphs> readFontGlyphs(const std::string& path);

// True when FIGlet draws nothing visible for the ISO 8859-1 code: no glyph,
// or a blank one for a character that is not a space. Control characters
// other than line and word breaks FIGlet drops before it looks at the font.
bool drawsNothing(const FontGlyphs& font, uint8_t latin1);

// The characters of the text that the font cannot draw, each once, in the
// order of first use, in code page 437 ('?' for one the code page lacks).
// From text lines as typed (code page 437, converted for FIGlet the way its
// text file is: a character ISO 8859-1 cannot carry counts as missing) ...
std::string missingInTypedText(const FontGlyphs& font, std::string_view cp437);
// ... and from a text file as FIGlet reads it (ISO 8859-1 bytes).
std::string missingInLatin1Text(const FontGlyphs& font, std::string_view latin1);

} // namespace mql
