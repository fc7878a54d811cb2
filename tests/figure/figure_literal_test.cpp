// The FIGure as a string literal: each language's snippet built or run by that
// language's own tool prints the FIGure's trimmed rows, byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "figure/figure_comment.hpp"
#include "figure/figure_literal.hpp"
#include "support/figlet_output.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

using namespace mql;

namespace {

// The rows a snippet must give back: trimmed, joined, a final line feed.
std::string joinedRows(const std::string& figure) {
    std::string out;
    // The row is added first and the line feed after it, both in place; a string_view cannot
    // simply be joined to a string with +.
    for (std::string_view row : trimmedRows(figure))
        (out += row) += '\n';
    return out;
}

// One way to turn a snippet into a program that prints banner. The file holds before, snippet and
// after in that order; build runs once and must succeed, then each command in runs must print the
// same bytes.
struct Tool {
    // The name handed to figureLiteral. It may occur more than once: "c" has two entries, so the
    // same snippet is compiled both as C and as C++.
    const char* language;
    const char* file;
    // These make up for what a form leaves out. The shell's $(...) drops the final line feed, so
    // the printf in after puts one back.
    std::string before, after;     // around the snippet
    // Several compilers are chained with &&, so the first one that fails gives the status of the
    // whole build.
    std::string build;             // empty for an interpreter
    // JSON gives a list of rows without line feeds, so its command adds one to each row before
    // printing.
    std::vector<std::string> runs; // each prints banner
};

// Warnings are errors wherever the tool has them; trigraphs are live in C99
// and C++11.
const std::vector<Tool> kTools = {
    {"c",
     "p.c",
     "#include <stdio.h>\n",
     "int main(void){fputs(banner, stdout);}\n",
     "gcc -Wall -Werror -Wtrigraphs -o gnu p.c && gcc -std=c99 -Wall -Werror -Wtrigraphs -o c99 "
     "p.c && clang -Wall -Werror -o clang p.c",
     {"./gnu", "./c99", "./clang"}},
    {"c",
     "p.cpp",
     "#include <stdio.h>\n",
     "int main(){fputs(banner, stdout);}\n",
     "g++ -std=c++11 -Wall -Werror -Wtrigraphs -o cpp p.cpp",
     {"./cpp"}},
    {"python", "p.py", "import sys\n", "sys.stdout.write(banner)\n", "", {"python3 -W error p.py"}},
    {"js", "p.js", "", "process.stdout.write(banner);\n", "", {"node p.js"}},
    {"go",
     "p.go",
     "package main\n\nimport \"os\"\n\n",
     "\nfunc main() { os.Stdout.WriteString(banner) }\n",
     "GOCACHE=\"$PWD/gocache\" GO111MODULE=off go build -o go p.go",
     {"./go"}},
    {"rust",
     "p.rs",
     "",
     "fn main() { print!(\"{}\", banner); }\n",
     "rustc -D warnings -o rs p.rs",
     {"./rs"}},
    {"lua", "p.lua", "", "io.write(banner)\n", "", {"lua5.4 p.lua"}},
    {"sh", "p.sh", "", "printf '%s\\n' \"$banner\"\n", "", {"sh p.sh", "bash p.sh"}},
    {"json",
     "p.json",
     "",
     "",
     "",
     {"python3 -W error -c 'import json,sys; f = open(\"p.json\"); "
      "sys.stdout.write(\"\".join(r + \"\\n\" for r in json.load(f))); f.close()'"}},
};

// Rows that end strings early, start escapes, expand, or end the literal's
// own closing mark; blank rows at both ends and trailing blanks, as FIGlet
// leaves them.
const std::string kNasty = "   \n"
                           "ends in \\   \n"
                           "\"quoted\" 'single'\n"
                           "?\?= ?\?/ ?\\?= ?\?\? ?\n"
                           "$HOME ${x} $(date) %s %d {} {{\n"
                           "]] ]=] ]==] \"# \"## \\n \\\\\n"
                           "EOF\n"
                           "EOF1\n"
                           "\n"
                           "\ttab\n"
                           "ends in \\\n"
                           "\n";

TEST(FigureLiteral, EachLanguagesToolPrintsTheRows) {
    struct Figure {
        const char* what;
        std::string text;
    };
    // The nasty rows come with and without a backtick because that decides the form: Go's raw
    // string cannot hold one, so the second set takes the quoted form. Go would also drop a CR
    // from a raw string. Adding rows behind kNasty moves its blank last row inside the FIGure,
    // where it has to be kept.
    const std::vector<Figure> figures = {
        {"Hi in standard", mqltest::figletOutput({"-f", "standard"}, "Hi\n")},
        {"quotes, backslash, $, backtick, ?\?= in standard",
         mqltest::figletOutput({"-f", "standard"}, "Say \"hi\" \\o/ 100% $HOME `x` ?\?=\n")},
        {"nasty rows", kNasty},
        {"nasty rows with a backtick, a CR and a control byte", kNasty + "a `date` b\nx\ry\x01z\n"},
    };
    for (const Tool& tool : kTools)
        for (const Figure& f : figures) {
            SCOPED_TRACE(std::string(tool.file) + ", " + f.what);
            // A fresh directory for each pair of tool and FIGure, so no program built for an
            // earlier FIGure can be run by mistake.
            mqltest::TempDir dir;
            const std::string snippet = figureLiteral(f.text, tool.language);
            mqltest::writeFile(dir / tool.file, tool.before + snippet + tool.after);
            if (!tool.build.empty()) {
                const auto built = mqltest::runTool(dir.path, tool.build);
                // Without a program there is nothing to run, so the test ends here and shows the
                // snippet beside what the compiler said.
                ASSERT_EQ(built.status, 0) << snippet << built.out;
            }
            for (const std::string& command : tool.runs) {
                const auto run = mqltest::runTool(dir.path, command);
                EXPECT_EQ(run.status, 0) << command << "\n" << snippet << run.out;
                // The expected bytes go through trimmedRows as well, so this proves that the
                // literal gives its rows back, not that the trimming is right. The case with an
                // empty language in FormsWithTheFewestEscapes spells out a trimmed result.
                EXPECT_EQ(run.out, joinedRows(f.text)) << command << "\n" << snippet;
            }
        }
}

// The form each language takes: the one with the fewest escapes.
TEST(FigureLiteral, FormsWithTheFewestEscapes) {
    struct Case {
        const char* language;
        std::string figure, snippet;
    };
    // Delimiters grow only as far as the rows force them. A quote with two # behind it needs r###,
    // rows with ]] and ]=] need [==[, and rows EOF and EOF1 lead to EOF2. For js, ${b} "c" costs
    // one escape in a template literal and two in double quotes, so the template wins; line feeds
    // do not count. The line feed that opens Go's raw string is cut off again by [1:].
    const std::vector<Case> cases = {
        {"c", "a?\?=b\\\n\"q\"\n",
         "const char banner[] =\n    \"a?\\?=b\\\\\\n\"\n    \"\\\"q\\\"\\n\";\n"},
        {"python", "a\\\n\"q\"\n", "banner = (\n    \"a\\\\\\n\"\n    \"\\\"q\\\"\\n\"\n)\n"},
        // A template literal unless the double quotes need fewer escapes.
        {"js", "${b} \"c\"\n", "const banner = `\\\n\\${b} \"c\"\n`;\n"},
        {"js", "a\"\n", "const banner = `\\\na\"\n`;\n"},
        {"js", "a`b\n", "const banner =\n    \"a`b\\n\";\n"},
        // A raw string unless the FIGure holds a backtick.
        {"go", "a\\\n\"b\"\n", "var banner = `\na\\\n\"b\"\n`[1:]\n"},
        {"go", "a`b\nc\n", "var banner = \"\" +\n\t\"a`b\\n\" +\n\t\"c\\n\"\n"},
        {"rust", "a\\\n\"b\"\n",
         "#[allow(non_upper_case_globals)]\nconst banner: &str = r#\"a\\\n\"b\"\n\"#;\n"},
        {"rust", "\"#x \"##\n",
         "#[allow(non_upper_case_globals)]\nconst banner: &str = r###\"\"#x \"##\n\"###;\n"},
        {"lua", "a\\\n", "local banner = [[\na\\\n]]\n"},
        {"lua", "]] ]=]\n", "local banner = [==[\n]] ]=]\n]==]\n"},
        {"sh", "$a `b`\n", "banner=$(cat <<'EOF'\n$a `b`\nEOF\n)\n"},
        {"sh", "EOF\nEOF1\n", "banner=$(cat <<'EOF2'\nEOF\nEOF1\nEOF2\n)\n"},
        {"json", "a\"\n\\\n", "[\n  \"a\\\"\",\n  \"\\\\\"\n]\n"},
        {"", "  \n a  \n\n", " a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.figure);
        EXPECT_EQ(figureLiteral(c.figure, c.language), c.snippet);
    }
    // Blank rows alone give an empty snippet, not a declaration of an empty banner or an empty
    // JSON list.
    for (const char* language : {"c", "json", ""})
        EXPECT_EQ(figureLiteral(" \n\t\n", language), "") << language;
}

TEST(FigureLiteral, LanguagesOnOffer) {
    struct Case {
        const char* typed;
        // As with commentStyle, an empty string means plain rows and is a valid answer; the {} in
        // the cases below is nullopt, a name that is refused.
        std::optional<std::string> language;
    };
    // Blanks around the name are dropped and, unlike a comment style, its case is folded: " JS "
    // gives "js". Other names for a language on offer, such as py or javascript, are refused.
    const std::vector<Case> cases = {
        {"c", "c"},       {"python", "python"}, {"js", "js"},       {"go", "go"},
        {"rust", "rust"}, {"lua", "lua"},       {"sh", "sh"},       {"json", "json"},
        {" JS ", "js"},   {"Python", "python"}, {"", ""},           {"   ", ""},
        {"c++", {}},      {"py", {}},           {"javascript", {}}, {"j s", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(literalLanguage(c.typed), c.language);
    }
}

} // namespace
