// The one FIGlet run: its program, arguments and input from the settings, and
// how it is started.
#include <gtest/gtest.h>

#include "fonts/figlet_options.hpp"

namespace {

struct LineCase {
    int justification;
    std::string custom;
    std::vector<std::string> args;
};

// The justification option comes first and is absent for 0, then width and font, then the custom
// parameters. Those are split at blanks: two blanks in a row give no empty argument, and quotes
// are removed but hold their text together, so -m "a b" becomes the two arguments -m and a b.
TEST(FigletRun, ArgumentsForEachJustification) {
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
        const mql::FigletRun run = mql::figletRun(s, "fonts/standard", {"Hi"});
        EXPECT_EQ(run.program, "figlet.exe");
        EXPECT_EQ(run.fontPath, "fonts/standard");
        EXPECT_EQ(run.args, c.args);
    }
}

TEST(FigletRun, InputFractionalWidthAndOddFontPath) {
    mql::AppState s;
    s.figletProgram = "figlet";
    s.outputWidth = 4.5;
    // Blanks, semicolon, dollar sign and angle bracket would each mean something to a shell. The
    // path must still arrive as one unchanged argument, with no quoting added.
    const std::string font = "my fonts/a;b $x>y";
    // Gaps kept, each line ended by a line feed, in ISO 8859-1.
    mql::FigletRun run = mql::figletRun(s, font, {"caf\u00E9", "", "x"});
    // The width is written as short as it goes: 4.5 here, and 80 without decimals in the cases
    // above.
    EXPECT_EQ(run.args, (std::vector<std::string>{"-w", "4.5", "-f", font}));
    EXPECT_EQ(run.input, "caf\xE9\n\nx\n");
    // With utf8.flc FIGlet reads UTF-8.
    s.utf8ControlFile = "/usr/share/figlet/utf8.flc";
    // The same é is now sent as two bytes, and the control file option goes ahead of all the
    // others.
    run = mql::figletRun(s, font, {"caf\u00E9"});
    EXPECT_EQ(run.input, "caf\xC3\xA9\n");
    EXPECT_EQ(run.args, (std::vector<std::string>{"-C", "/usr/share/figlet/utf8.flc", "-w", "4.5",
                                                  "-f", font}));
}

} // namespace
