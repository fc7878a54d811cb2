// The FIGlet font reader behind the missing-character notice, on any font
// text, plain or zipped: from text and from the file alike, and each missing
// character named once, only when the font cannot draw it.
#include <algorithm>
#include <set>
#include <string>

#include "fonts/font_file.hpp"
#include "fonts/font_glyphs.hpp"
#include "fonts/font_missing.hpp"
#include "fuzz/fuzz_support.hpp"
#include "pc/screen.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::fuzzHome();
    mqlfuzz::Bytes in{data, size};
    std::string_view sample = in.piece();
    std::string_view bytes = in.rest();

    // What FIGlet reads from the file: the bytes, or a ZIP archive's first member.
    const std::string text = mql::fontFileText(bytes);
    FUZZ_CHECK(text.size() <= (size_t{64} << 20) + (size_t{16} << 10));
    auto font = mql::parseFontGlyphs(text);
    const bool toilet = text.substr(0, 4) == "tlf2";
    const std::string name = toilet ? "font.tlf" : "font.flf";
    std::filesystem::remove(toilet ? "font.flf" : "font.tlf");
    mqlfuzz::writeFile(name, bytes);
    auto fromFile = mql::readFontGlyphs(name);
    FUZZ_CHECK(font.has_value() == fromFile.has_value());
    if (!font) return 0;
    FUZZ_CHECK(font->glyph == fromFile->glyph);
    FUZZ_CHECK(font->unicodeGlyph == fromFile->unicodeGlyph);
    FUZZ_CHECK(font->hasMissingGlyph == fromFile->hasMissingGlyph);
    FUZZ_CHECK(font->drawKey == fromFile->drawKey && font->drawKey.size() == 32);
    FUZZ_CHECK(font->height >= 1);
    auto opened = mql::openFontGlyphs("font");
    FUZZ_CHECK(opened && opened->drawKey == font->drawKey);

    // The lists are UTF-8, one character each; '?' stands for several.
    const auto missing = mql::pc::splitCharacters(mql::missingInLatin1Text(*font, sample));
    for (size_t i = 0; i < missing.size(); ++i)
        FUZZ_CHECK(missing[i] == "?" || std::find(missing.begin() + static_cast<long>(i) + 1,
                                                  missing.end(), missing[i]) == missing.end());
    std::string typed = mql::missingInTypedText(*font, sample);
    FUZZ_CHECK(mql::pc::isWholeUtf8(typed));
    FUZZ_CHECK(mql::pc::splitCharacters(typed).size() <= sample.size());
    for (char c : sample)
        if (mql::drawsNothing(*font, static_cast<uint8_t>(c)))
            FUZZ_CHECK(!mql::missingInLatin1Text(*font, std::string_view(&c, 1)).empty());

    // As UTF-8: the <U+...> names set off by single blanks, none twice.
    const std::string unicode = mql::missingInUtf8Text(*font, sample);
    FUZZ_CHECK(unicode.find("  ") == std::string::npos);
    FUZZ_CHECK(mql::missingInTypedText(*font, sample, true).size() <= 8 * sample.size() + 8);
    std::set<std::string> names;
    for (size_t at = 0; at < unicode.size();) {
        size_t end = std::min(unicode.find(' ', at), unicode.size());
        const std::string word = unicode.substr(at, end - at);
        // Only a name starts with '<', so no run of characters reads as one.
        if (!word.empty() && word[0] == '<') {
            FUZZ_CHECK(word.size() >= 8 && word.compare(0, 3, "<U+") == 0 && word.back() == '>' &&
                       word.find_first_not_of("0123456789ABCDEF", 3) == word.size() - 1);
            FUZZ_CHECK(names.insert(word).second);
        } else {
            FUZZ_CHECK(word.find('<') == std::string::npos);
        }
        at = end + 1;
    }
    return 0;
}
