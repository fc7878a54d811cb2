// Outside programs that take their time, in a real terminal: the preview's
// progress and Escape, and the line that lets Escape stop a FIGlet that does
// not finish. A stand-in FIGlet hangs on the font named "snail".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/figlet_output.hpp"
#include "tmux/tmux_session.hpp"

namespace fs = std::filesystem;

namespace {

using mqltest::readFile;
using mqltest::writeFile;

struct ProcessFlows : ::testing::Test {
    mqltest::RunDirCopy dir;
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
        fs::create_directory(dir / "few");
        for (auto [from, to] : {std::pair{"mini", "mini"},
                                {"small", "small"},
                                {"standard", "snail"},
                                {"standard", "standard"}})
            fs::copy_file(std::string("/usr/share/figlet/") + from + ".flf",
                          dir / (std::string("few/") + to + ".flf"));
        writeFile(dir / "slowfig", "#!/bin/sh\ncase \"$*\" in *snail*) exec sleep 30;; esac\n"
                                   "exec /usr/bin/figlet \"$@\"\n");
        chmod((dir / "slowfig").c_str(), 0755);
        writeFile(dir / "MARQLAB.INI", "fonts=few\nfiglet=" + dir / "slowfig" +
                                           "\ntexteditor=edit\nscrollview=yes\n"
                                           "autoprevview=no\nautofileview=no\n");
    }
};

} // namespace

TEST_F(ProcessFlows, EscapeStopsThePreviewAndAStuckFiglet) {
    mqltest::TmuxSession t(dir.path(), {dir / "marqlab"}, dir.env());
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendText("Hi");
    t.sendKeys({"Enter"});

    // The preview waits on the third font: the progress line says so.
    t.sendKeys({"M-q"});
    ASSERT_TRUE(t.waitFor("Font 3 of 4")) << t.capture();
    EXPECT_NE(t.capture().find("Creating preview file of..."), std::string::npos);
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("Preview stopped: 2 of 4 fonts written to PREV.TXT")) << t.capture();
    const std::string header = "                        Marqueelab v1.15 By Brackenmoorly\n"
                               "                                  Preview File\n"
                               "                               ------------------\n"
                               " \n";
    EXPECT_EQ(readFile(dir / "PREV.TXT"),
              header + "Font: mini\n" +
                  mqltest::figletOutput({"-w", "80", "-f", "few/mini"}, "Hi\n", dir.path()) +
                  "Font: small\n" +
                  mqltest::figletOutput({"-w", "80", "-f", "few/small"}, "Hi\n", dir.path()));

    // Alt+G in that font: after two seconds Escape is offered, and stops it.
    t.sendKeys({"M-f"});
    ASSERT_TRUE(t.waitFor("standard   \u2191")) << t.capture();
    t.sendKeys({"Up", "Enter"});
    ASSERT_TRUE(t.waitFor(" snail, 2 ")) << t.capture();
    t.sendKeys({"M-g"});
    ASSERT_TRUE(t.waitFor("slowfig is still running - press Esc to stop it")) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("Could not process FIGure - an error occured")) << t.capture();
    EXPECT_NE(t.capture().find("slowfig was stopped before it finished"), std::string::npos)
        << t.capture();

    // Still running afterwards: Escape on the main screen quits.
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 0);
}
