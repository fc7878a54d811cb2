/*
 * Checks the conversions between code page 437, Unicode, UTF-8 and Latin-1. Single codes are tried
 * both ways, then whole strings, then the decoder on broken input next to the converter's result
 * for the same bytes. What has no counterpart is treated differently by each direction: going to
 * code page 437 drops it, while Latin-1 and printable text put '?' in its place.
 */
#include <gtest/gtest.h>

#include "pc/code_page.hpp"

using namespace mql::pc;

TEST(CodePage, Cp437AndUnicode) {
    struct Case {
        uint8_t ch;
        char32_t unicode;
    } cases[] = {
        {196, 0x2500}, {220, 0x2584}, {223, 0x2580}, {24, 0x2191},  {25, 0x2193},  {128, 0x00C7},
        {130, 0x00E9}, {156, 0x00A3}, {176, 0x2591}, {179, 0x2502}, {186, 0x2551}, {201, 0x2554},
        {219, 0x2588}, {224, 0x03B1}, {225, 0x00DF}, {227, 0x03C0}, {241, 0x00B1}, {248, 0x00B0},
        {254, 0x25A0}, {255, 0x00A0}, {'A', U'A'},   {'~', U'~'},
    };
    for (const auto& c : cases) {
        // The cast makes a failure print the code as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(cp437ToUnicode(c.ch), c.unicode) << int(c.ch);
        EXPECT_EQ(unicodeToCp437(c.unicode), c.ch) << int(c.ch);
    }
    EXPECT_EQ(cp437ToUtf8("\xc4\xdc\xdf"), "\u2500\u2584\u2580");
    std::string all;
    // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
    for (int i = 1; i < 256; ++i)
        all += static_cast<char>(i);
    // The string starts at byte 1, so offset 31 is byte 32, the space. The tails match only if the
    // 31 codes before it also come back as 31 bytes in total.
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)).substr(31), all.substr(31));
    EXPECT_EQ(utf8ToCp437("a\u20acb"), "ab"); // the euro sign has no code
    EXPECT_EQ(cp437ToLatin1("\x82\xc4"), "\xe9?");
}

// The one decoder every reader of UTF-8 uses: a bad byte costs only itself,
// never the character after it.
TEST(CodePage, MalformedUtf8) {
    // For malformed input, length is how far a reader must skip. E2 94 'A' gives 2, since 94 may
    // follow E2, and the 'A' survives. E0 80 AF gives 1, since 80 may not follow E0.
    struct Case {
        const char* name;
        std::string_view in;
        Utf8Char::Status status;
        char32_t cp;
        size_t length;
        std::string cp437; // what utf8ToCp437 keeps of in
    } cases[] = {
        {"ascii", "A", Utf8Char::Whole, U'A', 1, "A"},
        {"two bytes", "\xC3\xA9", Utf8Char::Whole, U'\u00E9', 2, "\x82"},
        {"three bytes", "\xE2\x94\x80", Utf8Char::Whole, U'\u2500', 3, "\xC4"},
        {"four bytes", "\xF0\x9F\x98\x80", Utf8Char::Whole, U'\U0001F600', 4, ""},
        {"lead then ASCII",
         "\xC3"
         "AB",
         Utf8Char::Malformed, 0, 1, "AB"},
        {"broken third byte",
         "\xE2\x94"
         "A",
         Utf8Char::Malformed, 0, 2, "A"},
        {"stray continuation",
         "\x80"
         "A",
         Utf8Char::Malformed, 0, 1, "A"},
        {"overlong lead C0", "\xC0\x80", Utf8Char::Malformed, 0, 1, ""},
        {"lead F5", "\xF5\x80\x80\x80", Utf8Char::Malformed, 0, 1, ""},
        {"overlong three bytes", "\xE0\x80\xAF", Utf8Char::Malformed, 0, 1, ""},
        {"surrogate", "\xED\xA0\x80", Utf8Char::Malformed, 0, 1, ""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Utf8Char::Malformed, 0, 1, ""},
        {"last character", "\xF4\x8F\xBF\xBF", Utf8Char::Whole, U'\U0010FFFF', 4, ""},
        {"byte FF",
         "\xFF"
         "b",
         Utf8Char::Malformed, 0, 1, "b"},
        {"cut at the end", "\xE2\x94", Utf8Char::Short, 0, 2, ""},
        {"empty", "", Utf8Char::Short, 0, 0, ""},
    };
    for (const auto& c : cases) {
        Utf8Char u = decodeUtf8(c.in);
        EXPECT_EQ(u.status, c.status) << c.name;
        EXPECT_EQ(u.length, c.length) << c.name;
        EXPECT_EQ(u.cp, c.cp) << c.name;
        // Empty input decodes as Short with length 0, yet counts as whole text.
        EXPECT_EQ(isWholeUtf8(c.in), c.status == Utf8Char::Whole || c.in.empty()) << c.name;
        EXPECT_EQ(utf8ToCp437(c.in), c.cp437) << c.name;
    }
}

// Text for the terminal outside the screen: nothing in it is a control.
TEST(CodePage, PrintableTextHoldsNoControl) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain /tmp/dir", "plain /tmp/dir"},
        {"sd\x1b]0;pwned\x07", "sd\xe2\x86\x90]0;pwned\xe2\x80\xa2"}, // the glyphs of ESC and BEL
        {"del\x7f", "del\xe2\x8c\x82"},
        {"csi \xc2\x9b"
         "31m",
         "csi ?31m"}, // C1 as UTF-8
        {"raw \x9b"
         "31m \xff",
         "raw ?31m ?"}, // bytes that are no character
        {"cr\xc3\xa8me \xe2\x94\x80", "cr\xc3\xa8me \xe2\x94\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printableUtf8(c.in), c.out) << c.in;
}
