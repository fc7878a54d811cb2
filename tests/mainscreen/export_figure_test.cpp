// Alt+X: the terminal's colour depth, NO_COLOR, and the files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_state.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/command_fixture.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

// The variables named here are the three that the tests below change with setenv; a test that sets
// another has to add it to the list.
struct ExportFigureTest : mqltest::StartedTest {
    static constexpr const char* kVariables[] = {"COLORTERM", "TERM", "NO_COLOR"};
    mqltest::SavedEnvironment environment{kVariables};
    void SetUp() override {
        StartedTest::SetUp();
        // One colour serves the three depths: ff, 80 and 00 are 255, 128 and 0 in true colour. In
        // the 256-colour cube the nearest levels are 5, 2 and 0, giving 16 + 36*5 + 6*2 + 0 = 208.
        s.colourRecipe = "#ff8000";
        mqltest::writeFile(home / "FIGURE.TXT", " _ \n|_|\n");
    }
    // Alt+X, the format and Enter; the status row it leaves.
    std::string exportAs(const std::string& format) {
        mqltest::runKeys(s, keys::AltX, format, {keys::Enter});
        return mqltest::shownRow(24);
    }
};

TEST_F(ExportFigureTest, AnsiDepthFollowsTheTerminalAndNoColorIsNotAsked) {
    // Set for all three cases, and each still expects colour codes in the file.
    setenv("NO_COLOR", "1", 1);
    struct Case {
        const char* colorterm;
        const char* term;
        const char* sgr;
    } cases[] = {
        {"truecolor", "xterm", "\x1b[38;2;255;128;0m"},
        {"", "xterm-256color", "\x1b[38;5;208m"},
        {"", "xterm", "\x1b[33m"},
    };
    // COLORTERM decides first: with "truecolor" a plain xterm gets the 24-bit code, though the
    // same TERM gives 33 in the last case. An empty COLORTERM counts as not set and leaves the
    // choice to TERM.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        setenv("COLORTERM", c.colorterm, 1);
        setenv("TERM", c.term, 1);
        EXPECT_EQ(exportAs("ansi"), "Saved as FIGURE.ANS in current directory.");
        // Blanks before the first mark stay outside the colour, so " _ " becomes a blank, the
        // code, "_ " and the reset. Each row sets and resets the colour for itself.
        EXPECT_EQ(mqltest::readFile(home / "FIGURE.ANS"),
                  std::string(" ") + c.sgr + "_ \x1b[0m\n" + c.sgr + "|_|\x1b[0m\n");
    }
}

TEST_F(ExportFigureTest, WhatCannotBeWrittenWholeIsRefusedAndTheOldFileKept) {
    // Rainbow gives every mark its own code: past pam_motd's 64 KiB.
    s.colourRecipe = "rainbow";
    // Even a five-byte code with its mark makes 6 bytes, and 6 x 12000 = 72000 is past 65536.
    mqltest::writeFile(home / "FIGURE.TXT", std::string(12000, 'x') + "\n");
    mqltest::writeFile(home / "MOTD.TXT", "old\n");
    EXPECT_EQ(exportAs("motd"),
              "Not saved: MOTD.TXT would be over 64 KiB, which pam_motd does not show");
    EXPECT_TRUE(mqltest::readFile(home / "MOTD.TXT") == "old\n");
    // A directory under the output name makes the write fail whatever rights the user running the
    // test has.
    std::filesystem::create_directory(home / "FIGURE.HTM");
    EXPECT_EQ(exportAs("html"), "Could not write FIGURE.HTM");
    EXPECT_TRUE(std::filesystem::is_directory(home / "FIGURE.HTM"));
    // rfind with position 0 matches at the start of the name only, so this looks for leftover
    // scratch files after both refusals.
    for (const auto& entry : std::filesystem::directory_iterator(home.path))
        EXPECT_EQ(entry.path().filename().string().rfind(".mqlout-", 0), std::string::npos);
}

} // namespace
