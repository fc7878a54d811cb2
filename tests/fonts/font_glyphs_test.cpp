// What a font can draw, read from the font file, against what FIGlet prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/font_glyphs.hpp"
#include "support/figlet_output.hpp"
#include "support/test_env.hpp"

namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
    return std::string(MARQLAB_SOURCE_DIR) + "/tests/fixtures/fonts/" + name;
}

std::string installed(const std::string& name) {
    return "/usr/share/figlet/" + name;
}

TEST(FontGlyphs, MissingCharactersOfTypedText) {
    struct Case {
        std::string font;
        std::string cp437;
        std::string missing;
    };
    const std::vector<Case> cases = {
        // Each once, in the order of first use; a blank counts as drawn.
        {fixture("letters.flf"),
         "piqu\xA4"
         "ata q\xA4",
         "q\xA4"},
        {fixture("blankdigit.flf"), "747 7", "7"},
        // A no-break space may be blank, but not absent.
        {installed("standard.flf"),
         "a\xFF"
         "b",
         ""},
        {fixture("letters.flf"),
         "a\xFF"
         "b",
         "\xFF"},
        // Code 0 draws whatever is missing; only what never reaches the font is.
        {fixture("missingglyph.flf"),
         "pi\xA4"
         "ata \xCD\x01",
         "\xCD\x01"},
        {fixture("codetags.flf"), "\xA4\x82\x87\x8A", "\x8A"}, // ñ é ç from tags, è not there
        {installed("standard.flf"),
         "pi\xA4"
         "ata caf\x82",
         ""},
        {installed("banner.flf"),
         "pi\xA4"
         "ata caf\x82",
         "\xA4\x82"},
        // A character ISO 8859-1 cannot carry reaches FIGlet as '?'.
        {installed("standard.flf"), "\xC4\xC4?\xC9", "\xC4\xC9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font + " " + c.cp437);
        auto font = mql::readFontGlyphs(c.font);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(mql::missingInTypedText(*font, c.cp437), c.missing);
    }
}

TEST(FontGlyphs, MissingCharactersOfAFileAsFigletReadsIt) {
    auto banner = mql::readFontGlyphs(installed("banner.flf"));
    ASSERT_TRUE(banner.has_value());
    // Latin-1 ñ shows as code page 437 ñ; a code the code page lacks as '?'.
    // Line and word breaks are not characters of the FIGure.
    EXPECT_EQ(mql::missingInLatin1Text(*banner, "pi\xF1"
                                                "ata\r\n\tx\xF1\xC3\xAE"),
              "\xA4??");
}

TEST(FontGlyphs, UnreadableFontsGiveNothing) {
    const std::string header = "flf2a$ 2 1 6 0 0\n";
    std::string whole = mqltest::readFile(fixture("codetags.flf"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"other format", "tlf2a$ 2 1 6 0 0\n"},
        {"compressed", "PK\x03\x04\x14\x00\x00\x00"},
        {"numbers missing", "flf2a$ 2 1 6 0\n"},
        {"no height", "flf2a$ 0 0 6 0 0\n"},
        {"comment lines cut short", "flf2a$ 2 1 6 0 3\none\ntwo\n"},
        {"fixed characters cut short", header + "$@\n$@@\n!@\n"},
        // The last tagged glyph loses its last row.
        {"tagged character cut short", whole.substr(0, whole.rfind("*@@"))},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(mql::parseFontGlyphs(text).has_value());
    }
    EXPECT_FALSE(mql::readFontGlyphs(fixture("truncated.flf")).has_value());
    EXPECT_FALSE(mql::readFontGlyphs(fixture("no-such-font.flf")).has_value());
    EXPECT_TRUE(mql::parseFontGlyphs(whole).has_value());
}

// For every font and every code FIGlet takes as a character: the parser says
// it draws nothing exactly when FIGlet prints only blanks for it.
TEST(FontGlyphs, AgreesWithWhatFigletPrints) {
    std::vector<std::string> fonts = {fixture("letters.flf"), fixture("blankdigit.flf"),
                                      fixture("missingglyph.flf"), fixture("codetags.flf")};
    for (const auto& e : fs::directory_iterator("/usr/share/figlet"))
        if (e.path().extension() == ".flf") fonts.push_back(e.path().string());
    ASSERT_GT(fonts.size(), 10u);

    std::vector<int> codes;
    std::string input;
    for (int c = 1; c < 256; ++c) {
        // Breaks, the spaces, and Escape, which starts an ISO 2022 sequence for FIGlet.
        if ((c >= 9 && c <= 13) || c == ' ' || c == 0xA0 || c == 27) continue;
        codes.push_back(c);
        input += static_cast<char>(c);
        input += '\n';
    }
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        auto font = mql::readFontGlyphs(path);
        ASSERT_TRUE(font.has_value());
        std::istringstream header(mqltest::readFile(path));
        std::string magic;
        size_t height = 0;
        header >> magic >> height;
        const std::string out =
            mqltest::figletOutput({"-w", "1000", "-f", path.substr(0, path.size() - 4)}, input);
        std::vector<std::string> rows;
        std::istringstream lines(out);
        for (std::string row; std::getline(lines, row);)
            rows.push_back(row);
        ASSERT_EQ(rows.size(), codes.size() * height);
        for (size_t i = 0; i < codes.size(); ++i) {
            bool blank = true;
            for (size_t r = 0; r < height; ++r)
                blank = blank && rows[i * height + r].find_first_not_of(' ') == std::string::npos;
            EXPECT_EQ(mql::drawsNothing(*font, static_cast<uint8_t>(codes[i])), blank)
                << "code " << codes[i];
        }
    }
}

// Fonts that draw the same share a key; what draws nothing (comments, the
// hard blank's character, the widest-row figure, line ends) does not count.
TEST(FontGlyphs, DrawKeyHeightAndBaseline) {
    const std::string base = mqltest::readFile(fixture("letters.flf"));
    auto keyOf = [](const std::string& text) {
        auto font = mql::parseFontGlyphs(text);
        return font ? font->drawKey : std::string("unreadable");
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = base;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    auto everywhere = [&](char from, char to) {
        std::string text = base;
        for (char& c : text)
            if (c == from) c = to;
        return text;
    };
    auto font = mql::parseFontGlyphs(base);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->height, 2);
    EXPECT_EQ(font->baseline, 1);
    const std::string key = keyOf(base);
    EXPECT_FALSE(key.empty());
    EXPECT_EQ(keyOf(replaced("A font whose q", "Another comment: q")), key);
    EXPECT_EQ(keyOf(replaced("flf2a$ 2 1 6 0 1", "flf2a$ 2 1 9 0 1")), key);
    std::string withCrLf;
    for (char c : base)
        withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(keyOf(withCrLf), key);
    EXPECT_EQ(keyOf(everywhere('$', '#').replace(0, 6, "flf2a#")), keyOf(everywhere('$', '#')));
    EXPECT_NE(keyOf(replaced("flf2a$ 2 1 6 0 1", "flf2a$ 2 0 6 0 1")), key); // baseline
    EXPECT_NE(keyOf(replaced("flf2a$ 2 1 6 0 1", "flf2a$ 2 1 6 1 1")), key); // layout
    EXPECT_NE(keyOf(replaced("S|@", "S/@")), key);                           // a glyph row
    // Debian's fonts all draw differently.
    std::set<std::string> keys;
    int fonts = 0;
    for (const auto& e : fs::directory_iterator("/usr/share/figlet")) {
        if (e.path().extension() != ".flf") continue;
        auto installedFont = mql::readFontGlyphs(e.path().string());
        ASSERT_TRUE(installedFont) << e.path();
        keys.insert(installedFont->drawKey);
        ++fonts;
    }
    EXPECT_EQ(static_cast<int>(keys.size()), fonts);
}

} // namespace
