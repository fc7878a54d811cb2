// The FIGlet font reader behind the missing-character notice, on any font
// text: from text and from the file alike, and each missing character named
// once, only when the font cannot draw it.
#include <string>

#include "fonts/font_glyphs.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::fuzzHome();
    mqlfuzz::Bytes in{data, size};
    std::string_view sample = in.piece();
    std::string_view text = in.rest();

    auto font = mql::parseFontGlyphs(text);
    mqlfuzz::writeFile("font.flf", text);
    auto fromFile = mql::readFontGlyphs("font.flf");
    FUZZ_CHECK(font.has_value() == fromFile.has_value());
    if (!font) return 0;
    FUZZ_CHECK(font->glyph == fromFile->glyph);
    FUZZ_CHECK(font->hasMissingGlyph == fromFile->hasMissingGlyph);

    std::string missing = mql::missingInLatin1Text(*font, sample);
    for (size_t i = 0; i < missing.size(); ++i) // '?' stands for several
        FUZZ_CHECK(missing[i] == '?' || missing.find(missing[i], i + 1) == std::string::npos);
    std::string typed = mql::missingInTypedText(*font, sample);
    FUZZ_CHECK(typed.size() <= sample.size());
    for (char c : sample)
        if (mql::drawsNothing(*font, static_cast<uint8_t>(c)))
            FUZZ_CHECK(!mql::missingInLatin1Text(*font, std::string_view(&c, 1)).empty());
    return 0;
}
