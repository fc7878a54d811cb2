#include "fonts/font_missing.hpp"

#include <set>
#include <vector>

#include "pc/backend.hpp"
#include "pc/code_page.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

bool isWordOrLineBreak(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Spaces that a font may well draw blank.
bool isSpaceCharacter(char32_t c) {
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Missing characters gathered once each, in order of first use.
struct MissingList {
    std::vector<bool> seen = std::vector<bool>(256, false);
    std::string text;
    void add(uint8_t key, char shown) {
        if (seen[key]) return;
        seen[key] = true;
        text += shown;
    }
};

// A character as the screen shows it (with Unicode text every one it can
// draw, else one the code page has), in UTF-8; or <U+XXXX>. '<' itself goes
// by its name: no run of characters then starts like a name, so the text
// "U+0175" typed and the character U+0175 never read the same.
std::string unicodeName(char32_t code) {
    if (pc::unicodeText() && code >= 0xA0 && pc::backend().charWidth(code) > 0)
        return pc::utf8Of(code);
    const uint8_t shown = code < 0x80 ? static_cast<uint8_t>(code) : pc::unicodeToCp437(code);
    if (shown >= ' ' && shown != 127 && shown != '<')
        return pc::cp437ToUtf8(std::string(1, static_cast<char>(shown)));
    char name[16];
    std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(code));
    return name;
}

// FIGlet's UTF-8 input: a stray byte is 0x80, a sequence cut off by the end
// takes EOF's bits, and nothing is checked beyond the first byte.
std::vector<char32_t> figletUtf8(std::string_view text) {
    std::vector<char32_t> out;
    size_t i = 0;
    auto next = [&]() -> char32_t {
        return i < text.size() ? static_cast<uint8_t>(text[i++]) : 0xFF;
    };
    while (i < text.size()) {
        const char32_t ch = static_cast<uint8_t>(text[i++]);
        if (ch < 0x80) {
            out.push_back(ch);
            continue;
        }
        if (ch < 0xC0 || ch > 0xFD) {
            out.push_back(0x80);
            continue;
        }
        int follow = ch < 0xE0 ? 1 : ch < 0xF0 ? 2 : ch < 0xF8 ? 3 : ch < 0xFC ? 4 : 5;
        char32_t value = ch & (0x3F >> follow);
        for (int k = 0; k < follow; ++k)
            value = value << 6 | (next() & 0x3F);
        out.push_back(value & 0x7FFFFFFF);
    }
    return out;
}

} // namespace

bool drawsNothing(const FontGlyphs& font, uint8_t latin1) {
    if (isWordOrLineBreak(latin1)) return false;
    // FIGlet's reader drops control characters and takes Escape and the
    // single shifts (0x8E, 0x8F) as the start of an ISO 2022 sequence.
    if ((latin1 > 0 && latin1 < ' ') || latin1 == 127 || latin1 == 0x8E || latin1 == 0x8F)
        return true;
    if (font.hasMissingGlyph) return false;
    const Glyph g = font.glyph[latin1];
    // A blank no-break space is still a space.
    return g == Glyph::None || (g == Glyph::Blank && latin1 != 0xA0);
}

bool drawsNothingInUnicode(const FontGlyphs& font, char32_t code) {
    if (isWordOrLineBreak(code)) return false;
    if ((code > 0 && code < ' ') || code == 127) return true;
    if (font.hasMissingGlyph) return false;
    const Glyph g = glyphOf(font, code);
    return g == Glyph::None || (g == Glyph::Blank && !isSpaceCharacter(code));
}

std::string missingInTypedText(const FontGlyphs& font, std::string_view typed, bool utf8) {
    if (utf8) return missingInUtf8Text(font, typed);
    const std::string cp437 = pc::utf8ToCp437(typed);
    MissingList missing;
    for (char c : cp437) {
        const std::string forFiglet = pc::cp437ToLatin1(std::string_view(&c, 1));
        const bool carried = forFiglet != "?" || c == '?';
        if (!carried || drawsNothing(font, static_cast<uint8_t>(forFiglet[0])))
            missing.add(static_cast<uint8_t>(c), c);
    }
    return pc::cp437ToUtf8(missing.text);
}

std::string missingInLatin1Text(const FontGlyphs& font, std::string_view latin1) {
    MissingList missing;
    for (char c : latin1) {
        const auto code = static_cast<uint8_t>(c);
        if (!drawsNothing(font, code)) continue;
        const uint8_t shown = code < 128 ? code : pc::unicodeToCp437(code);
        missing.add(code, shown >= ' ' ? static_cast<char>(shown) : '?');
    }
    return pc::cp437ToUtf8(missing.text);
}

std::string missingInUtf8Text(const FontGlyphs& font, std::string_view utf8) {
    std::set<char32_t> seen;
    std::string text;
    bool lastWasName = false;
    for (char32_t code : figletUtf8(utf8)) {
        if (!drawsNothingInUnicode(font, code) || !seen.insert(code).second) continue;
        const std::string name = unicodeName(code);
        const bool isName = name.front() == '<'; // a shown character is never <
        if (!text.empty() && (isName || lastWasName)) text += ' ';
        text += name;
        lastWasName = isName;
    }
    return text;
}
} // namespace mql
