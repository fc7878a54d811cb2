// The start-up line about the locale's character set.
#include <gtest/gtest.h>

#include <string>

#include "term/charset_notice.hpp"

namespace {

using mql::term::charsetNotice;

// An empty answer means there is nothing to tell. The spellings differ in case and hyphen, so
// "UTF-8" and "utf8" must count as one; ANSI_X3.4-1968 is glibc's name for plain ASCII.
TEST(CharsetNotice, OnlyACharacterSetBeyondAsciiThatIsNotUtf8IsMentioned) {
    for (const char* fine : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"})
        EXPECT_EQ(charsetNotice(fine), "") << fine;
    EXPECT_EQ(charsetNotice("ISO-8859-1"),
              "Marqueelab works in UTF-8; in this ISO-8859-1 locale accents go wrong.");
    EXPECT_NE(charsetNotice("KOI8-R").find("KOI8-R"), std::string::npos);
    // One line of a narrow screen, whatever the name.
    const std::string odd = charsetNotice(std::string(200, 'X'));
    // A name of 200 characters cannot appear whole in a line of fewer than 80.
    EXPECT_LT(odd.size(), 80u);
    EXPECT_EQ(odd.find('\n'), std::string::npos);
}

// The set stands between the dot and an @ modifier; de_DE@euro has no dot and so gives ASCII.
TEST(CharsetNotice, ALocaleNameCarriesItsCharacterSet) {
    using mql::term::codesetOfLocaleName;
    EXPECT_EQ(codesetOfLocaleName("fr_FR.ISO-8859-1@euro"), "ISO-8859-1");
    EXPECT_EQ(codesetOfLocaleName("de_DE.iso88591"), "iso88591");
    EXPECT_EQ(codesetOfLocaleName("en_GB.UTF-8"), "UTF-8");
    EXPECT_EQ(codesetOfLocaleName("C"), "ASCII");
    EXPECT_EQ(codesetOfLocaleName("POSIX"), "ASCII");
    EXPECT_EQ(codesetOfLocaleName("de_DE@euro"), "ASCII");
    EXPECT_EQ(charsetNotice(codesetOfLocaleName("C.UTF-8")), "");
}

} // namespace
