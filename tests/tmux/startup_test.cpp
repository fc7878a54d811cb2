// Start-up as a new user meets it: the real binary in the ready-to-run
// directory, in a real terminal, with the real FIGlet and its fonts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tmux/tmux_session.hpp"

namespace fs = std::filesystem;

namespace {

// The workspace base, so the test can see what is left in it.
struct TempBase {
    std::string path;
    TempBase() {
        std::string tmpl = (fs::temp_directory_path() / "mqlstart-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp");
        path = buf.data();
    }
    ~TempBase() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The pane with its history: once the program has ended, tmux's "Pane is
// dead" line can push the top row into the history.
std::string everything(const mqltest::TmuxSession& t) {
    return t.tmux({"capture-pane", "-p", "-S", "-", "-t", t.target}).out;
}

} // namespace

TEST(TmuxStartUp, SplashMainScreenAndFarewell) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux not installed";
    TempBase base;
    mqltest::TmuxSession t(MARQLAB_RUN_DIR, {std::string(MARQLAB_RUN_DIR) + "/marqlab"},
                           {"TEMP=" + base.path});
    ASSERT_TRUE(t.started);

    // The splash stands for its one-second pause.
    EXPECT_TRUE(t.waitFor("FIGlet version: 2.2.5")) << t.capture();
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    EXPECT_TRUE(fs::is_directory(base.path + "/mqltemp"));

    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 0);
    std::string pane = everything(t);
    // The line printed before the first clear stays above the farewell.
    std::size_t version = pane.find("FIGlet version 2.2.5");
    std::size_t farewell = pane.find("          Marqueelab, version 1.15");
    EXPECT_NE(version, std::string::npos) << pane;
    EXPECT_NE(farewell, std::string::npos) << pane;
    EXPECT_LT(version, farewell) << pane;
    EXPECT_NE(pane.find(" By Brackenmoorly"), std::string::npos) << pane;
    EXPECT_FALSE(fs::exists(base.path + "/mqltemp"));
}

TEST(TmuxStartUp, VersionSwitchPrintsTheBoxUnderThePrompt) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux not installed";
    TempBase base;
    mqltest::TmuxSession t(MARQLAB_RUN_DIR,
                           {std::string(MARQLAB_RUN_DIR) + "/marqlab", "--version"},
                           {"TEMP=" + base.path});
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 0);
    std::string pane = everything(t);
    EXPECT_EQ(pane.find(".---------------------------------------.\n"
                        "|   Marqueelab v1.15 By Brackenmoorly   |\n"),
              0u)
        << pane;
    EXPECT_NE(pane.find("`---------------------------------------'\n"
                        "   Please see MARQLAB.TXT for more info\n"),
              std::string::npos)
        << pane;
    EXPECT_FALSE(fs::exists(base.path + "/mqltemp"));
}
