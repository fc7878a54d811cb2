// The FIGure trimmed and put in a comment, over what the real FIGlet prints.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "figure/figure_comment.hpp"
#include "support/figlet_output.hpp"

using namespace mql;

namespace {

// "Hi" in standard: a blank last row, every row padded with blanks.
const std::string kHi = " _   _ _\n"
                        "| | | (_)\n"
                        "| |_| | |\n"
                        "|  _  | |\n"
                        "|_| |_|_|\n";

TEST(FigureComment, EveryStyleOverRealFigures) {
    struct Case {
        const char* font;
        const char* text;
        const char* style;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"standard", "Hi", "//",
         "//  _   _ _\n// | | | (_)\n// | |_| | |\n// |  _  | |\n// |_| |_|_|\n"},
        {"standard", "Hi", "#", "#  _   _ _\n# | | | (_)\n# | |_| | |\n# |  _  | |\n# |_| |_|_|\n"},
        {"standard", "Hi", ";", ";  _   _ _\n; | | | (_)\n; | |_| | |\n; |  _  | |\n; |_| |_|_|\n"},
        {"standard", "Hi", "--",
         "--  _   _ _\n-- | | | (_)\n-- | |_| | |\n-- |  _  | |\n-- |_| |_|_|\n"},
        {"standard", "Hi", "REM",
         "REM  _   _ _\nREM | | | (_)\nREM | |_| | |\nREM |  _  | |\nREM |_| |_|_|\n"},
        {"standard", "Hi", "rem",
         "rem  _   _ _\nrem | | | (_)\nrem | |_| | |\nrem |  _  | |\nrem |_| |_|_|\n"},
        {"standard", "Hi", "/*",
         "/*\n *  _   _ _\n * | | | (_)\n * | |_| | |\n * |  _  | |\n * |_| |_|_|\n */\n"},
        {"standard", "Hi", "<!--", "<!--\n" + kHi + "-->\n"},
        {"standard", "Hi", "", kHi},
        // Blank rows at both ends.
        {"mini", "Hi", "//", "// |_|o\n// | ||\n"},
        {"mini", "Hi", "/*", "/*\n * |_|o\n * | ||\n */\n"},
        // One blank first row, two blank last rows, blanks behind the letters.
        {"block", "Hi", "#",
         "# _|    _|  _|\n# _|    _|\n# _|_|_|_|  _|\n# _|    _|  _|\n# _|    _|  _|\n"},
        // A row left empty inside the FIGure: the mark alone, or nothing.
        {"term", "a\n\nb", "//", "// a\n//\n// b\n"},
        {"term", "a\n\nb", "--", "-- a\n--\n-- b\n"},
        {"term", "a\n\nb", "/*", "/*\n * a\n *\n * b\n */\n"},
        {"term", "a\n\nb", "<!--", "<!--\na\n\nb\n-->\n"},
        {"term", "a\n\nb", "", "a\n\nb\n"},
    };
    for (const auto& c : cases) {
        // The added line end closes the last line of text, so "a\n\nb" reaches FIGlet as three
        // lines and its empty middle one becomes the blank row that must survive trimming.
        const std::string figure =
            mqltest::figletOutput({"-f", c.font}, std::string(c.text) + "\n");
        // FIGlet's own output goes into the trace, so a failure shows whether the font drew
        // something else or the comment was put together wrongly.
        SCOPED_TRACE(std::string(c.font) + " " + c.style + "\n" + figure);
        EXPECT_EQ(commentedFigure(figure, c.style), c.expected);
    }
}

TEST(FigureComment, FilesFigletDidNotWrite) {
    struct Case {
        const char* what;
        std::string figure, style, expected;
    };
    const std::vector<Case> cases = {
        {"empty", "", "//", ""},
        {"blank rows alone", "   \n\n \t\n", "/*", ""},
        {"CR LF line ends", " x \r\n\r\ny\r\n", "#", "#  x\n#\n# y\n"},
        {"no last line end", "x\ny", ";", "; x\n; y\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(commentedFigure(c.figure, c.style), c.expected);
    }
}

// The typed text must match a style as a whole once its outer blanks are cut: " # " gives "#",
// while "//x" and "REMS" are refused. Letter case is kept, so "Rem" comes back as "Rem".
TEST(FigureComment, StylesOnOffer) {
    struct Case {
        const char* typed;
        // An empty string is a valid style, the FIGure without marks; nullopt means the text was
        // refused. The two must stay distinct.
        std::optional<std::string> style;
    };
    const std::vector<Case> cases = {
        {"//", "//"},
        {"#", "#"},
        {";", ";"},
        {"--", "--"},
        {"REM", "REM"},
        {"Rem", "Rem"},
        {"/*", "/*"},
        {"<!--", "<!--"},
        {" # ", "#"},
        {"", ""},
        {"    ", ""},
        {"/", std::nullopt},
        {"*/", std::nullopt},
        {"-->", std::nullopt},
        {"//x", std::nullopt},
        {"# #", std::nullopt},
        {"REMS", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(commentStyle(c.typed), c.style);
    }
}

} // namespace
