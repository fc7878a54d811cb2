// The FIGlet command line: the program, its arguments and its redirections.
#include <gtest/gtest.h>

#include "figure/figlet_run.hpp"

namespace {

// One row of the table: the settings that vary and the exact argument list expected from them.
struct LineCase {
    int justification;
    std::string custom;
    std::vector<std::string> args;
};

// Justification 0 adds no switch, while 1 puts -r and 2 puts -c in front of the width and font.
// Custom parameters follow at the end.
TEST(FigletCommandLine, TextAndArgumentsForEachJustification) {
    const std::string ws = "/tmp/x/mqltemp/";
    // Custom parameters are split at blanks, where a run of blanks adds no empty argument. Double
    // quotes are removed but hold their content together, so -m "a b" becomes the two arguments -m
    // and a b.
    const std::vector<LineCase> cases = {
        {0, "", {"-w", "80", "-f", "fonts/standard"}},
        {1, "", {"-r", "-w", "80", "-f", "fonts/standard"}},
        {2, "", {"-c", "-w", "80", "-f", "fonts/standard"}},
        {0, "-k -m \"0\"  -x", {"-w", "80", "-f", "fonts/standard", "-k", "-m", "0", "-x"}},
        {0, "-m \"a b\"", {"-w", "80", "-f", "fonts/standard", "-m", "a b"}},
        {2, "-p", {"-c", "-w", "80", "-f", "fonts/standard", "-p"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.custom + " justification " + std::to_string(c.justification));
        mql::AppState s;
        s.figletProgram = "figlet.exe";
        s.outputWidth = 80;
        s.justification = c.justification;
        s.customParameters = c.custom;
        // Input file, output file and whether to append; they must come back unchanged in the
        // command line.
        mql::platform::Redirections r{ws + "mqlproc.txt", "FIGURE.TXT", false};
        mql::CommandLine line = mql::FigletCommandLine(s, r, "fonts/standard");
        EXPECT_EQ(line.verb, mql::CommandLine::Program);
        EXPECT_EQ(line.program, "figlet.exe");
        EXPECT_EQ(line.args, c.args);
        EXPECT_EQ(line.redirect.in, r.in);
        EXPECT_EQ(line.redirect.out, r.out);
        EXPECT_FALSE(line.redirect.append);
    }
}

// The width keeps its fraction as "4.5". The font path has a blank and characters special to a
// shell, and must still arrive as one unquoted argument.
TEST(FigletCommandLine, FractionalWidthAndOddFontPathStayWhole) {
    mql::AppState s;
    s.figletProgram = "figlet";
    s.outputWidth = 4.5;
    const std::string font = "my fonts/a;b $x>y";
    mql::CommandLine line = mql::FigletCommandLine(s, {"w/mqlproc.txt", "PREV.TXT", true}, font);
    EXPECT_EQ(line.program, "figlet");
    EXPECT_EQ(line.redirect.in, "w/mqlproc.txt");
    EXPECT_EQ(line.redirect.out, "PREV.TXT");
    EXPECT_EQ(line.args, (std::vector<std::string>{"-w", "4.5", "-f", font}));
    EXPECT_TRUE(line.redirect.append);
}

} // namespace
