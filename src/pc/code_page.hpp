// Code page 437, the PC's character set, and its ways to and from Unicode.
// The one UTF-8 decoder of the program lives here too: every reader of UTF-8
// (names, pasted text, typed keys, font rows) treats bad bytes the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mql::pc {

// One character at the start of a UTF-8 text. Leads 0xC2-0xF4 start a
// sequence of 2 to 4 bytes; any other byte of 0x80 or above is malformed.
struct Utf8Char {
    enum Status {
        Whole,     // cp holds the character, length its bytes
        Short,     // the text ends inside a sequence; length is all of it
        Malformed, // length bytes are no character; the byte after starts anew
    } status = Whole;
    char32_t cp = 0;
    size_t length = 0;
};
Utf8Char decodeUtf8(std::string_view s);
// True when the whole text decodes to characters.
bool isWholeUtf8(std::string_view s);

// One character in UTF-8.
std::string utf8Of(char32_t cp);

// Code page 437 to Unicode, and back (0 when the character has no code).
char32_t cp437ToUnicode(uint8_t ch);
uint8_t unicodeToCp437(char32_t cp); // 0 = none
std::string cp437ToUtf8(std::string_view cp437);
// Characters without a code, and bytes that are no character, are dropped.
std::string utf8ToCp437(std::string_view utf8);
// UTF-8 text for the terminal outside the screen (messages after it is given
// back), by the screen's rule: a control character shows as its code page 437
// glyph, a C1 control or a byte that is no character as '?', so no name can
// send the terminal a sequence.
std::string printableUtf8(std::string_view utf8);
// Text for FIGlet goes out in ISO 8859-1; characters without a form become '?'.
std::string cp437ToLatin1(std::string_view cp437);

} // namespace mql::pc
