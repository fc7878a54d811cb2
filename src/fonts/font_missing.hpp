// The characters of a text a FIGlet font cannot draw, told from its glyph
// table: the gaps FIGlet leaves without a word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fonts/font_glyphs.hpp"

namespace mql {

// True when FIGlet draws nothing visible for the ISO 8859-1 code: no glyph,
// or a blank one for a character that is not a space. Control characters
// other than line and word breaks FIGlet drops before it looks at the font.
bool drawsNothing(const FontGlyphs& font, uint8_t latin1);
// The same for a character of UTF-8 text (FIGlet given utf8.flc).
bool drawsNothingInUnicode(const FontGlyphs& font, char32_t code);

// The characters of the text that the font cannot draw, each once, in the
// order of first use, in UTF-8 as the screen shows them ('?' for one the
// code page lacks while Unicode text is off).
// From text lines as typed (UTF-8, converted for FIGlet the way its text file
// is: a character ISO 8859-1 cannot carry counts as missing, or, with `utf8`,
// each as its Unicode character) ...
std::string missingInTypedText(const FontGlyphs& font, std::string_view typed, bool utf8 = false);
// ... and from a text file as FIGlet reads it (ISO 8859-1 bytes) ...
std::string missingInLatin1Text(const FontGlyphs& font, std::string_view latin1);
// ... or as FIGlet reads it with utf8.flc (UTF-8). A character the screen
// has shows as itself, any other (and '<') as <U+XXXX>, set off by blanks.
std::string missingInUtf8Text(const FontGlyphs& font, std::string_view utf8);

} // namespace mql
