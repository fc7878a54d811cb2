// What a font can draw, read from the font file, against what FIGlet prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/font_glyphs.hpp"
#include "fonts/font_missing.hpp"
#include "pc/code_page.hpp"
#include "support/figlet_output.hpp"
#include "support/test_env.hpp"
#include "support/zip_font.hpp"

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
        EXPECT_EQ(mql::missingInTypedText(*font, mql::pc::cp437ToUtf8(c.cp437)),
                  mql::pc::cp437ToUtf8(c.missing));
    }
}

TEST(FontGlyphs, MissingCharactersOfAFileAsFigletReadsIt) {
    auto banner = mql::readFontGlyphs(installed("banner.flf"));
    ASSERT_TRUE(banner.has_value());
    // Latin-1 ñ shows as code page 437 ñ; a code the code page lacks as '?'.
    // Line and word breaks are not characters of the FIGure.
    EXPECT_EQ(mql::missingInLatin1Text(*banner, "pi\xF1"
                                                "ata\r\n\tx\xF1\xC3\xAE"),
              "\u00F1??");
}

TEST(FontGlyphs, UnicodeNoticeNamesWhatTheScreenLacks) {
    auto standard = mql::readFontGlyphs(installed("standard.flf"));
    ASSERT_TRUE(standard.has_value());
    // Typed: each screen character as its Unicode one; standard has Latin-1
    // and Latin Extended-A, not Greek.
    EXPECT_EQ(mql::missingInTypedText(*standard, "\u03B1\u03A3\u00FC", true), "\u03B1\u03A3");
    EXPECT_EQ(mql::missingInUtf8Text(*standard, "Gr\xC3\xBC\xC3\x9F"
                                                "e"),
              "");
    // Shown as <U+XXXX> where the screen has no such character, each once.
    EXPECT_EQ(mql::missingInUtf8Text(*standard, "\xD0\x9F\xD1\x80\xD0\x9F\xCE\xB1!"),
              "<U+041F> <U+0440> \u03B1");
    EXPECT_EQ(mql::missingInUtf8Text(*standard, "\x01\xF0\x9F\x98\x80"), "<U+0001> <U+1F600>");
    // The letters of Latin Extended-A are the font's own.
    EXPECT_EQ(mql::missingInUtf8Text(*standard, "\xC5\x81\xC3\xB1"), "");
}

// A font that draws nothing: every character typed is missing, and no text
// typed reads as the name of a character.
TEST(FontGlyphs, ANameNeverReadsAsTypedText) {
    auto empty = mql::parseFontGlyphs("flf2a$ 1 1 6 0 0\n");
    ASSERT_TRUE(empty.has_value());
    const std::string w = "\xC5\xB5"; // U+0175, which code page 437 lacks
    EXPECT_EQ(mql::missingInUtf8Text(*empty, w), "<U+0175>");
    EXPECT_EQ(mql::missingInUtf8Text(*empty, "U+0175 " + w), "U+0175 <U+0175>");
    EXPECT_EQ(mql::missingInUtf8Text(*empty, "<U+0175>"), "<U+003C> U+0175>");
    EXPECT_NE(mql::missingInUtf8Text(*empty, "<U+0175>"), mql::missingInUtf8Text(*empty, w));
}

TEST(FontGlyphs, WhatFigletRefuses) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"other format", "flc2a$ 2 1 6 0 0\n"},
        {"numbers missing", "flf2a$ 2 1 6 0\n"},
        {"baseline not a number", "flf2a$ 2 x 6 0 0\n"},
        {"too wide", "flf2a$ 2 1 256 0 0\n"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(mql::parseFontGlyphs(text).has_value());
    }
    EXPECT_FALSE(mql::readFontGlyphs(fixture("no-such-font.flf")).has_value());
    // FIGlet opens a .tlf file as a TOIlet font and any other as a FIGlet one.
    mqltest::TempDir dir;
    mqltest::writeFile(dir / "a.tlf", mqltest::readFile(fixture("letters.flf")));
    mqltest::writeFile(dir / "b.flf", mqltest::readFile(installed("emboss.tlf")));
    EXPECT_FALSE(mql::readFontGlyphs(dir / "a.tlf").has_value());
    EXPECT_FALSE(mql::readFontGlyphs(dir / "b.flf").has_value());
    EXPECT_TRUE(mql::parseFontGlyphs(mqltest::readFile(dir / "b.flf")).has_value());
    // FIGlet opens <name>.flf first, and <name>.tlf only without it.
    mqltest::writeFile(dir / "c.tlf", mqltest::readFile(installed("emboss.tlf")));
    EXPECT_EQ(mql::openFontGlyphs(dir / "c")->height, 3);
    EXPECT_FALSE(mql::openFontGlyphs(dir / "b").has_value());
}

// One cache a run: a font is read again only when its file changed, so a
// font rewritten between two looks is never answered from the old reading.
TEST(FontGlyphs, TheCacheFollowsTheFile) {
    mqltest::TempDir dir;
    mqltest::writeFile(dir / "f.flf", mqltest::readFile(installed("standard.flf")));
    mql::AppState s;
    const auto& first = mql::cachedFontGlyphs(s, dir / "f");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->height, 6);
    EXPECT_EQ(&mql::cachedFontGlyphs(s, dir / "f"), &first);
    mqltest::writeFile(dir / "f.flf", mqltest::readFile(installed("mini.flf")));
    EXPECT_EQ(mql::cachedFontGlyphs(s, dir / "f")->height, 4);
    // Another record, another cache; a file gone is nothing.
    mql::AppState other;
    EXPECT_EQ(mql::cachedFontGlyphs(other, dir / "f")->height, 4);
    std::filesystem::remove(dir / "f.flf");
    EXPECT_FALSE(mql::cachedFontGlyphs(s, dir / "f").has_value());
}

// A font cut short loads with empty rows past its end, the way FIGlet loads it.
TEST(FontGlyphs, FontsCutShortKeepWhatTheyHave) {
    const std::string header = "flf2a$ 2 1 6 0 0\n";
    const std::string whole = mqltest::readFile(fixture("codetags.flf"));
    struct Case {
        std::string what;
        std::string text;
        std::vector<uint8_t> drawn, empty;
    };
    const std::vector<Case> cases = {
        {"comment lines cut short", "flf2a$ 2 1 6 0 3\none\ntwo\n", {}, {'!', 'A'}},
        {"billions of comment lines", "flf2a$ 2 1 6 0 2147483647\none\n", {}, {'!', 'A'}},
        {"fixed characters cut short", header + "$@\n$@@\n!@\n!@@\n", {'!'}, {'"', 'A'}},
        // The last row ends the text without a line end: FIGlet drops it.
        {"no last line end", header + "$@\n$@@\n@\n!@@", {}, {'!'}},
        {"tagged character cut short", whole.substr(0, whole.rfind("*@@")), {0xF1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto font = mql::parseFontGlyphs(c.text);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->height, 2);
        for (uint8_t code : c.drawn)
            EXPECT_EQ(font->glyph[code], mql::Glyph::Drawn) << int(code);
        for (uint8_t code : c.empty)
            EXPECT_EQ(font->glyph[code], mql::Glyph::Blank) << int(code);
    }
    // CR LF and CR end lines as LF does.
    const std::string standard = mqltest::readFile(installed("standard.flf"));
    auto lineEnds = [&](const std::string& end) {
        std::string text;
        for (char c : standard)
            text += c == '\n' ? end : std::string(1, c);
        return mql::parseFontGlyphs(text);
    };
    auto lf = lineEnds("\n"), crlf = lineEnds("\r\n"), cr = lineEnds("\r");
    ASSERT_TRUE(lf && crlf && cr);
    EXPECT_EQ(crlf->drawKey, lf->drawKey);
    EXPECT_EQ(cr->unicodeGlyph, lf->unicodeGlyph);
    // FIGlet looks past a CR for an LF: a CR that ends the text loses its row.
    EXPECT_NE(cr->drawKey, lf->drawKey);
    std::string crText;
    for (char c : standard)
        crText += c == '\n' ? '\r' : c;
    EXPECT_EQ(mql::parseFontGlyphs(crText + "\r")->drawKey, lf->drawKey);
    // The header's numbers as FIGlet takes them: height at least 1.
    auto flat = mql::parseFontGlyphs("flf2a$ 0 -3 6 0 0\n");
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->height, 1);
    EXPECT_EQ(flat->baseline, -3);
}

// Fonts that draw the same share a key: comments, the hard blank and the
// widths of the header do not count; a glyph row, the layout, the direction,
// the baseline and a character tag do.
TEST(FontGlyphs, DrawKeyOfFontsThatDrawTheSame) {
    const std::string standard = mqltest::readFile(installed("standard.flf"));
    auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        return text;
    };
    auto withHeader = [&](const std::string& header) {
        return header + standard.substr(standard.find('\n'));
    };
    const std::string headerLine = standard.substr(0, standard.find('\n'));
    ASSERT_EQ(headerLine, "flf2a$ 6 5 16 15 11 0 24463 229");
    const std::string comments =
        "flf2a$ 6 5 16 15 13 0 24463\nmine\nmine too" + standard.substr(standard.find('\n'));
    auto key = [](const std::string& text) {
        auto font = mql::parseFontGlyphs(text);
        return font ? font->drawKey : "unreadable";
    };
    const std::string original = key(standard);
    EXPECT_EQ(original.size(), 32u);
    EXPECT_EQ(key(comments), original);
    EXPECT_EQ(key(replaceAll(withHeader("flf2a# 6 5 16 15 11 0 24463"), "$", "#")), original);
    EXPECT_EQ(key(withHeader("flf2a$ 6 5 99 15 11 0 24463")), original);
    EXPECT_EQ(key(replaceAll(replaceAll(standard, "@@\n", ";;\n"), "@\n", ";\n")),
              original); // another end mark
    EXPECT_NE(key(withHeader("flf2a$ 6 4 16 15 11 0 24463")), original);
    EXPECT_NE(key(withHeader("flf2a$ 6 5 16 15 11 0 24464")), original);
    EXPECT_NE(key(withHeader("flf2a$ 6 5 16 15 11 1 24463")), original);
    EXPECT_NE(key(withHeader("flf2a$ 6 5 16 14 11 0 24463")), original);
    EXPECT_NE(key(replaceAll(standard, " |_|@@", " |_+@@")), original);
    EXPECT_NE(key(replaceAll(standard, "\n160  NO-BREAK SPACE", "\n161  NO-BREAK SPACE")),
              original);
    // Fonts of their own draw otherwise.
    std::set<std::string> keys;
    for (const auto& e : fs::directory_iterator("/usr/share/figlet"))
        if (e.path().extension() == ".flf" || e.path().extension() == ".tlf") {
            auto font = mql::readFontGlyphs(e.path().string());
            ASSERT_TRUE(font.has_value()) << e.path();
            EXPECT_TRUE(keys.insert(font->drawKey).second) << e.path();
        }
}

// The reader as FIGlet's zip model has it, and bounded: a member that
// inflates past its declared size is no font, one declared past the bound and
// a file past it are too large to read and never read.
TEST(FontGlyphs, ZippedAndHugeFontsAsFigletTakesThem) {
    mqltest::TempDir t{"mqlzip"};
    const std::string font = mqltest::readFile("/usr/share/figlet/standard.flf");
    const auto size = static_cast<uint32_t>(font.size());
    const struct {
        const char* name;
        std::string bytes;
        bool isFont, tooLarge;
    } cases[] = {
        {"declared as it is", mqltest::zippedFont(font, size), true, false},
        {"inflating past its declared size", mqltest::zippedFont(font, size - 100), false, false},
        {"declared past the bound", mqltest::zippedFont(font, (64u << 20) + 1), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = t / (std::string(c.name) + ".flf");
        mqltest::writeFile(path, c.bytes);
        bool tooLarge = true;
        EXPECT_EQ(mql::readFontGlyphs(path, &tooLarge).has_value(), c.isFont);
        EXPECT_EQ(tooLarge, c.tooLarge);
        EXPECT_EQ(mql::zippedFontPastBound(path.substr(0, path.size() - 4)), c.tooLarge);
        // FIGlet agrees on what is a font.
        bool drew = true;
        try {
            mqltest::figletOutput({"-f", path}, "a\n");
        } catch (const std::runtime_error&) {
            drew = false;
        }
        EXPECT_EQ(drew, c.isFont);
    }

    // A sparse file of 1 GiB: refused by its size, nothing read.
    const std::string huge = t / "huge.flf";
    mqltest::writeFile(huge, font);
    fs::resize_file(huge, std::uintmax_t{1} << 30);
    bool tooLarge = false;
    EXPECT_FALSE(mql::readFontGlyphs(huge, &tooLarge).has_value());
    EXPECT_TRUE(tooLarge);
    // Made small again, the same name is read anew.
    fs::resize_file(huge, font.size());
    EXPECT_TRUE(mql::readFontGlyphs(huge, &tooLarge).has_value());
    EXPECT_FALSE(tooLarge);
}

// The installed fonts, TOIlet ones (plain and zipped) included.
std::vector<std::string> installedFonts() {
    std::vector<std::string> fonts;
    for (const auto& e : fs::directory_iterator("/usr/share/figlet"))
        if (e.path().extension() == ".flf" || e.path().extension() == ".tlf")
            fonts.push_back(e.path().string());
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

// FIGlet's output for one character per line: blank[i] when character i
// printed only blanks. Empty when FIGlet printed the wrong number of rows.
std::vector<bool> blankPerLine(const std::vector<std::string>& args, const std::string& input,
                               size_t count, size_t height) {
    const std::string out = mqltest::figletOutput(args, input);
    std::vector<std::string> rows;
    std::istringstream lines(out);
    for (std::string row; std::getline(lines, row);)
        rows.push_back(row);
    if (rows.size() != count * height) return {};
    std::vector<bool> blank(count, true);
    for (size_t i = 0; i < count; ++i)
        for (size_t r = 0; r < height; ++r)
            blank[i] = blank[i] && rows[i * height + r].find_first_not_of(' ') == std::string::npos;
    return blank;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// For every font and every code FIGlet takes as a character: the parser says
// it draws nothing exactly when FIGlet prints only blanks for it, both as
// FIGlet reads ISO 8859-1 and as it reads UTF-8 with utf8.flc.
TEST(FontGlyphs, AgreesWithWhatFigletPrints) {
    std::vector<std::string> fonts = {fixture("letters.flf"), fixture("blankdigit.flf"),
                                      fixture("missingglyph.flf"), fixture("codetags.flf"),
                                      fixture("truncated.flf")};
    for (const auto& f : installedFonts())
        fonts.push_back(f);
    ASSERT_GT(fonts.size(), 35u) << "toilet-fonts installed?";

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
        const std::string fontPath = path.substr(0, path.size() - 4);
        const auto height = static_cast<size_t>(font->height);
        auto blank = blankPerLine({"-w", "1000", "-f", fontPath}, input, codes.size(), height);
        ASSERT_EQ(blank.size(), codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
            EXPECT_EQ(mql::drawsNothing(*font, static_cast<uint8_t>(codes[i])), blank[i])
                << "code " << codes[i];

        // In UTF-8: the same codes, every character the font tags past them,
        // and a few it lacks.
        std::vector<char32_t> unicode(codes.begin(), codes.end());
        // Spaces other than the blank a font may draw blank (they do not count
        // as missing), and code points UTF-8 cannot carry are left out.
        auto spaceLike = [](char32_t c) {
            return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
                   c == 0x202F || c == 0x205F || c == 0x3000;
        };
        for (const auto& [code, glyph] : font->unicodeGlyph)
            if ((code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF)) && !spaceLike(code))
                unicode.push_back(code);
        std::sort(unicode.begin() + static_cast<long>(codes.size()), unicode.end());
        for (char32_t c : {0x391, 0x41F, 0x2591, 0x1F600})
            if (!font->unicodeGlyph.count(c)) unicode.push_back(c);
        std::string utf8;
        for (char32_t c : unicode) {
            appendUtf8(utf8, c);
            utf8 += '\n';
        }
        blank = blankPerLine({"-C", "utf8", "-w", "1000", "-f", fontPath}, utf8, unicode.size(),
                             height);
        ASSERT_EQ(blank.size(), unicode.size());
        for (size_t i = 0; i < unicode.size(); ++i)
            EXPECT_EQ(mql::drawsNothingInUnicode(*font, unicode[i]), blank[i])
                << "code " << static_cast<unsigned>(unicode[i]);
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
