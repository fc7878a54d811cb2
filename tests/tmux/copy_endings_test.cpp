// What a copy leaves when it is killed, and who owns Ctrl+C while the
// editor runs: a FIGlet never outlives Marqueelab, an editor does; scratch
// output of a killed copy goes at the next start, a live copy's stays.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tmux/tmux_session.hpp"

namespace {

namespace fs = std::filesystem;
using mqltest::readFile;
using mqltest::TmuxSession;
using mqltest::writeFile;

void writeProgram(const std::string& path, const std::string& body) {
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
}

// Gone, or a zombie no one has reaped yet: it runs no more.
bool ended(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

std::vector<std::string> scratchOf(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(e.path().filename().string());
    return found;
}

struct CopyEndings : ::testing::Test {
    mqltest::RunDirCopy dir;
    std::string pidFile = dir / "child.pid";
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
        // Both write their process id and then wait, ended only by a signal.
        writeProgram(dir / "slowfig", "case \"$1\" in -I*) echo 20205; exit 0;; esac\n"
                                      "echo $$ >'" +
                                          pidFile + "'\nexec sleep 30");
        writeProgram(dir / "slowedit", "echo $$ >'" + pidFile + "'\nexec sleep 30");
        writeFile(dir / "MARQLAB.INI", "fonts=fonts\nfiglet=" + dir / "slowfig" +
                                           "\ntexteditor=" + dir / "slowedit" +
                                           "\nscrollview=yes\nautoprevview=no\nautofileview=no\n");
    }
    pid_t childStarted(const TmuxSession& t) {
        EXPECT_TRUE(TmuxSession::waitUntil([&] { return !readFile(pidFile).empty(); },
                                           std::chrono::seconds(10)))
            << t.capture();
        return static_cast<pid_t>(std::atoi(readFile(pidFile).c_str()));
    }
};

} // namespace

TEST_F(CopyEndings, KillNineEndsFigletAndTheNextStartTidiesOnlyTheDead) {
    {
        TmuxSession t(dir.path(), TmuxSession::reportingExit({dir.program()}), dir.env());
        ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
        t.sendKeys({"M-t"});
        ASSERT_TRUE(t.waitFor("Type text and press ENTER.")) << t.capture();
        t.sendText("hello");
        t.sendKeys({"Enter", "M-g"});
        const pid_t figlet = childStarted(t);
        ASSERT_GT(figlet, 0);
        const pid_t marqlab = t.childPid();
        ASSERT_GT(marqlab, 0);
        const std::string ours = ".mqlout-" + std::to_string(marqlab) + "-";
        EXPECT_EQ(scratchOf(dir.path(), ours).size(), 1u);
        ASSERT_EQ(kill(marqlab, SIGKILL), 0);
        ASSERT_TRUE(t.waitForReportedExit()) << t.capture();
        EXPECT_TRUE(TmuxSession::waitUntil([&] { return ended(figlet); }, std::chrono::seconds(10)))
            << "FIGlet outlived Marqueelab";
        EXPECT_EQ(scratchOf(dir.path(), ours).size(), 1u); // left behind by the kill
    }
    // A live copy's scratch output (this test's process stands in for it) and
    // a name that is not of that form stay; the killed copy's goes.
    const std::string live = ".mqlout-" + std::to_string(getpid()) + "-abcdef";
    writeFile(dir / live, "a live copy's");
    writeFile(dir / ".mqlout-notapid", "someone's");
    TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
    std::vector<std::string> left = scratchOf(dir.path(), ".mqlout-");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{live, ".mqlout-notapid"}));
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
}

TEST_F(CopyEndings, TheEditorOutlivesAKillNine) {
    TmuxSession t(dir.path(), TmuxSession::reportingExit({dir.program()}), dir.env());
    ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
    t.sendKeys({"M-n"});
    const pid_t editor = childStarted(t);
    ASSERT_GT(editor, 0);
    const pid_t marqlab = t.childPid();
    ASSERT_GT(marqlab, 0);
    ASSERT_EQ(kill(marqlab, SIGKILL), 0);
    ASSERT_TRUE(t.waitForReportedExit()) << t.capture();
    EXPECT_FALSE(ended(editor)) << "the editor, which may hold unsaved work, was ended";
    kill(editor, SIGKILL);
}

TEST_F(CopyEndings, WhileTheEditorRunsCtrlCIsItsAndTermAndHupEndBoth) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        fs::remove(pidFile);
        // The pane's own process: a shell around it would take Ctrl+C itself.
        TmuxSession t(dir.path(), {dir.program()}, dir.env());
        ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
        t.sendKeys({"M-n"});
        const pid_t editor = childStarted(t);
        ASSERT_GT(editor, 0);
        const pid_t marqlab = t.panePid();
        ASSERT_GT(marqlab, 0);
        // Sent to Marqueelab alone: nothing happens to either.
        ASSERT_EQ(kill(marqlab, SIGINT), 0);
        ASSERT_EQ(kill(marqlab, SIGQUIT), 0);
        // Ctrl+C in the terminal reaches the editor, which ends; Marqueelab goes on.
        t.sendKeys({"C-c"});
        ASSERT_TRUE(t.waitFor("Alt+G process FIGure")) << t.capture();
        EXPECT_TRUE(ended(editor));
        EXPECT_FALSE(t.exited()) << t.capture();
        // A second editor run, ended with Marqueelab by the signal.
        fs::remove(pidFile);
        t.sendKeys({"M-n"});
        const pid_t second = childStarted(t);
        ASSERT_GT(second, 0);
        ASSERT_EQ(kill(marqlab, sig), 0);
        ASSERT_TRUE(t.waitForExit()) << t.capture();
        EXPECT_EQ(t.exitStatus(), 128 + sig);
        EXPECT_TRUE(
            TmuxSession::waitUntil([&] { return ended(second); }, std::chrono::seconds(10)));
    }
}
