// The FIGure trimmed and put in a comment, over what the real FIGlet prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "figure/figure_comment.hpp"
#include "support/figlet_output.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

using namespace mql;

namespace {

// "Hi" in standard: a blank last row, every row padded with blanks.
const std::string kHi = " _   _ _\n"
                        "| | | (_)\n"
                        "| |_| | |\n"
                        "|  _  | |\n"
                        "|_| |_|_|\n";

// The figures come from running figlet itself, so the expected strings pin the rows down to the
// blank. A row's own leading blanks stay behind the mark and its one space: " _   _ _" under //
// gives "//  _   _ _", with two blanks. Blanks behind the letters and blank rows at either end are
// gone.
TEST(FigureComment, EveryStyleOverRealFigures) {
    struct Case {
        const char* font;
        const char* text;
        const char* style;
        // A std::string because one row is built with +, around kHi; a const char* into that
        // temporary would dangle.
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
        const std::string figure =
            mqltest::figletOutput({"-f", c.font}, std::string(c.text) + "\n");
        // The raw FIGure goes into the failure message, so a font drawn differently by the
        // installed figlet can be told from a wrong comment.
        SCOPED_TRACE(std::string(c.font) + " " + c.style + "\n" + figure);
        // Only the text is compared here; the guard that comes with it is checked in
        // GuardsOverRealFigures.
        EXPECT_EQ(commentedFigure(figure, c.style).text, c.expected);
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
        EXPECT_EQ(commentedFigure(c.figure, c.style).text, c.expected);
    }
}

TEST(FigureComment, StylesOnOffer) {
    struct Case {
        const char* typed;
        // Two kinds of nothing must stay apart: an empty string is the accepted choice of no
        // comment marks, nullopt is a style that is refused.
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

namespace {

// The guard tells the user what was done about a risky FIGure. There are three outcomes besides an
// empty guard: rows closed with a second mark, no text because the block would end early, or the
// text as usual with a note.
TEST(FigureComment, GuardsOverRealFigures) {
    struct Case {
        const char* font;
        const char* text;
        const char* style;
        std::string expected, guard;
    };
    const std::string closed = "Rows closed with // (a row ended in \\)";
    // When one row needs closing, all rows are padded to the widest and closed. With # and the
    // rows "a\", "" and "b" the width is 2, so the empty row becomes the mark, four blanks and the
    // mark. The row ending in ?\?/ is closed too, since that trigraph stands for a backslash.
    // Block comments and the empty style are left open, as a trailing backslash is not closed
    // there.
    const std::vector<Case> cases = {
        // A row ending in a backslash would carry the comment onto the code.
        {"standard", "MAX", "//",
         "//  __  __    _    __  __ //\n"
         "// |  \\/  |  / \\   \\ \\/ / //\n"
         "// | |\\/| | / _ \\   \\  /  //\n"
         "// | |  | |/ ___ \\  /  \\  //\n"
         "// |_|  |_/_/   \\_\\/_/\\_\\ //\n",
         closed},
        {"term", "a\\\n\nb", "#", "# a\\ #\n#    #\n# b  #\n",
         "Rows closed with # (a row ended in \\)"},
        {"term", "x ?\?/", ";", "; x ?\?/ ;\n", "Rows closed with ; (a row ended in \\)"},
        // Batch continues a line with ^, not with a backslash.
        {"term", "a^\nbc", "rem", "rem a^ rem\nrem bc rem\n",
         "Rows closed with rem (a row ended in ^)"},
        {"term", "a\\", "REM", "REM a\\\n", ""},
        {"term", "a^", "--", "-- a^\n", ""},
        {"term", "a\\", "", "a\\\n", ""},
        // A mark that would end the block comment early: nothing is written.
        {"term", "a*/b", "/*", "", "The FIGure holds */ - choose //"},
        {"term", "a*/b", "//", "// a*/b\n", ""},
        {"term", "a\\", "/*", "/*\n * a\\\n */\n", ""},
        {"term", "a-->b", "<!--", "", "The FIGure holds --> - try another font"},
        {"term", "a--!>b", "<!--", "", "The FIGure holds --!> - try another font"},
        {"mini", "MAX", "<!--", "<!--\n|\\/| /\\ \\/\n|  |/--\\/\\\n-->\n",
         "Holds --: fine in HTML, not in XML or SVG"},
        {"mini", "MAX", "--", "-- |\\/| /\\ \\/ --\n-- |  |/--\\/\\ --\n",
         "Rows closed with -- (a row ended in \\)"},
    };
    for (const auto& c : cases) {
        const std::string figure =
            mqltest::figletOutput({"-f", c.font}, std::string(c.text) + "\n");
        SCOPED_TRACE(std::string(c.font) + " " + c.style + "\n" + figure);
        const auto comment = commentedFigure(figure, c.style);
        EXPECT_EQ(comment.text, c.expected);
        // Cases with an empty guard count as much as the others: they show that no warning is
        // given where the style is not at risk, such as a^ under --.
        EXPECT_EQ(comment.guard, c.guard);
    }
}

// Every installed font's FIGures of the texts a user tries first, put in a
// comment above code: the code still builds and runs. All of them go into one
// file for each compiler, one answer a FIGure, so a swallowed line is named.
TEST(FigureComment, CodeBelowTheCommentStillBuilds) {
    std::vector<std::string> fonts;
    // This overload of directory_iterator throws if the directory is missing, which fails the
    // test.
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/figlet"))
        if (e.path().extension() == ".flf" || e.path().extension() == ".tlf")
            fonts.push_back(e.path().stem().string());
    // The directory is read in no set order; sorting gives each FIGure the same number on every
    // run with the same fonts.
    std::sort(fonts.begin(), fonts.end());
    // With no fonts the loops below would do nothing, and main would return 42 without having
    // tested a single comment.
    ASSERT_GE(fonts.size(), 10u);
    // The two vectors run side by side: names[i] says which font and text made figures[i], and i
    // also numbers the answer and the make target.
    std::vector<std::string> figures, names;
    for (const auto& font : fonts)
        for (const char* text : {"MAX", "Marqueelab", "Hello, World"}) {
            figures.push_back(mqltest::figletOutput({"-f", font}, std::string(text) + "\n"));
            names.push_back(font + " " + text);
        }

    mqltest::TempDir dir;
    // The chain starts with "1" so that each answer can be added with a leading &&. Two figures
    // give "1 && answer0 == 42 && answer1 == 42".
    std::string slashes, blocks, all, rules, everyAnswer = "1";
    for (size_t i = 0; i < figures.size(); ++i) {
        const std::string n = std::to_string(i);
        // If the comment above swallows this line, answerN is never declared and main fails to
        // compile, naming N. The font and text behind it show up in the compiler's message for
        // lines near it.
        const std::string code = "int answer" + n + " = 42; // " + names[i] + "\n";
        slashes += commentedFigure(figures[i], "//").text + code;
        const auto block = commentedFigure(figures[i], "/*");
        // An empty block text would still build, since the code below it is added anyway, so a
        // refused FIGure has to be caught here. EXPECT lets the loop go on and report each font
        // that fails.
        EXPECT_FALSE(block.text.empty()) << names[i] << ": " << block.guard;
        blocks += block.text + code;
        everyAnswer += " && answer" + n + " == 42";
        all += " t" + n;
        // A # comment in a makefile also runs on after a backslash. A row left open would swallow
        // the "tN:" line, and the number N would be missing from the output. The recipe needs its
        // tab, and @ keeps the command itself out of the output.
        rules += commentedFigure(figures[i], "#").text + "t" + n + ":\n\t@echo " + n + "\n";
    }
    const std::string main = "int main(void){return " + everyAnswer + " ? 42 : 1;}\n";
    mqltest::writeFile(dir / "slashes.c", slashes + main);
    mqltest::writeFile(dir / "blocks.c", blocks + main);
    for (const char* compiler : {"gcc", "clang"})
        for (const char* file : {"slashes.c", "blocks.c"}) {
            SCOPED_TRACE(std::string(compiler) + " " + file);
            const auto built = mqltest::runTool(dir.path, std::string(compiler) +
                                                              " -Wall -Werror -o prog " + file);
            // This must stop the test: every build writes the same prog, so after a failed one the
            // next line could run the program of an earlier round.
            ASSERT_EQ(built.status, 0) << built.out;
            EXPECT_EQ(mqltest::runTool(dir.path, "./prog").status, 42);
        }

    // "all" comes first because make takes the first target as its goal. Its prerequisites run in
    // the order listed, which is the order of the numbers in expected.
    mqltest::writeFile(dir / "Makefile", "all:" + all + "\n" + rules);
    std::string expected;
    for (size_t i = 0; i < figures.size(); ++i)
        expected += std::to_string(i) + "\n";
    const auto made = mqltest::runTool(dir.path, "make -s");
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.out, expected);
}

} // namespace
