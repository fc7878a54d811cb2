// Start-up as a new user meets it: the real binary in the ready-to-run
// directory, in a real terminal, with the real FIGlet and its fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux/tmux_session.hpp"

namespace fs = std::filesystem;

namespace {

using mqltest::readFile;

// The pane with its history: once the program has ended, tmux's "Pane is
// dead" line can push the top row into the history.
std::string everything(const mqltest::TmuxSession& t) {
    return t.tmux({"capture-pane", "-p", "-S", "-", "-t", t.target}).out;
}

// The rows a terminal shows after these bytes, replayed in a fresh pane of
// the same size and type; `last` is the text the replay ends on. The replay
// stays alive: a dead pane's notice would scroll its top row away.
std::vector<std::string> replayedRows(const std::string& dir, const std::string& bytes,
                                      const std::string& last) {
    std::string file = dir + "/replay.bytes";
    std::ofstream(file, std::ios::binary) << bytes;
    mqltest::TmuxSession replay(dir, {"sh", "-c", "cat \"$0\"; exec sleep 3600", file});
    std::vector<std::string> rows;
    if (!replay.started || !replay.waitFor(last)) return rows;
    std::istringstream pane(replay.capture());
    for (std::string row; std::getline(pane, row);)
        rows.push_back(row);
    return rows;
}

} // namespace

TEST(TmuxStartUp, SplashMainScreenAndFarewell) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux not installed";
    mqltest::TempDir base{"mqlstart"}; // the workspace base, to see what is left in it
    // The program starts only once everything it writes to the terminal is
    // being recorded: the splash lasts a second, too short to be sure of
    // catching it on the pane of a busy machine. The shell stays after it, so
    // its last words are not lost with the pane.
    mqltest::TmuxSession t(MARQLAB_RUN_DIR,
                           {"sh", "-c", "read go; \"$0\"; echo \"[exit $?]\"; exec sleep 3600",
                            std::string(MARQLAB_RUN_DIR) + "/marqlab"},
                           {"TEMP=" + base.path});
    ASSERT_TRUE(t.started);
    const std::string record = base / "terminal.bytes";
    ASSERT_EQ(t.tmux({"pipe-pane", "-t", t.target, "cat >>'" + record + "'"}).status, 0);
    t.sendKeys({"Enter"});

    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    EXPECT_TRUE(fs::is_directory(base / "mqltemp"));

    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForReportedExit()) << t.capture();
    EXPECT_EQ(t.reportedExit(), 0);
    std::string pane = everything(t);
    // The line printed before the first clear stays above the farewell.
    std::size_t version = pane.find("FIGlet version 2.2.5");
    std::size_t farewell = pane.find("          Marqueelab, version 1.15");
    EXPECT_NE(version, std::string::npos) << pane;
    EXPECT_NE(farewell, std::string::npos) << pane;
    EXPECT_LT(version, farewell) << pane;
    EXPECT_NE(pane.find(" By Brackenmoorly"), std::string::npos) << pane;
    EXPECT_FALSE(fs::exists(base / "mqltemp"));

    // The splash as the terminal showed it: the recording replayed up to its
    // last row, which no later screen writes again.
    std::string bytes;
    ASSERT_TRUE(mqltest::TmuxSession::waitUntil(
        [&] {
            bytes = readFile(record);
            return bytes.find("[exit ") != std::string::npos;
        },
        std::chrono::seconds(10)));
    const std::string lastRow = "FIGlet version: 2.2.5";
    std::size_t splashEnd = bytes.find(lastRow);
    ASSERT_NE(splashEnd, std::string::npos);
    std::vector<std::string> rows =
        replayedRows(base.path, bytes.substr(0, splashEnd + lastRow.size()), lastRow);
    ASSERT_GE(rows.size(), 15u);
    EXPECT_EQ(rows[11].substr(0, 58), "                          |By Brackenmoorly   Version 1.15")
        << rows[11];
    EXPECT_EQ(rows[13], " For support or bug reports, please email support@marqueelab.org");
    EXPECT_EQ(rows[14], "                           FIGlet version: 2.2.5");
    for (int row : {0, 6, 12})
        EXPECT_EQ(rows[row], "") << "row " << row + 1;
}

TEST(TmuxStartUp, VersionSwitchPrintsTheBoxUnderThePrompt) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux not installed";
    mqltest::TempDir base{"mqlstart"}; // the workspace base, to see what is left in it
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
    EXPECT_FALSE(fs::exists(base / "mqltemp"));
}
