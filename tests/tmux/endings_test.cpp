// Every way out of the real binaries, and every stop, in a real terminal: the
// alternate screen left, mouse reporting off, the cursor shown and the
// terminal modes as they were; a parent sees the real cause; no child stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux/tmux_session.hpp"

namespace {

namespace fs = std::filesystem;
using mqltest::TmuxSession;

constexpr const char* kKeysReady = "Escape twice ends.";
constexpr const char* kRestored = "0 0 0 1";
constexpr const char* kFullScreen = "1 1 1 0";

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeProgram(const std::string& path, const std::string& body) {
    std::ofstream(path, std::ios::trunc) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// Alternate screen, any mouse reporting, SGR mouse reports, cursor shown.
std::string flags(const TmuxSession& t) {
    return t.display("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}");
}

bool flagsBecome(const TmuxSession& t, const std::string& want) {
    return TmuxSession::waitUntil([&] { return flags(t) == want; }, std::chrono::seconds(10));
}

// The command under a shell that keeps the terminal modes before and after
// it (`stty -g` into the files before and after in the pane's directory)
// and then reports its exit as reportingExit does.
std::vector<std::string> withModesKept(const std::vector<std::string>& command) {
    std::vector<std::string> argv = {
        "sh", "-c",
        "stty -g >before; \"$0\" \"$@\"; echo \"[exit $?]\"; stty -g >after; exec sleep 3600"};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

// The modes after the run are the modes before it.
void expectModesKept(const std::string& dir) {
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return !readAll(dir + "/after").empty(); },
                                       std::chrono::seconds(10)));
    EXPECT_EQ(readAll(dir + "/after"), readAll(dir + "/before"));
}

// How the pane's own process ended, once tmux knows: "signal N" or "exit N".
std::string paneEnding(const TmuxSession& t) {
    if (t.exitStatus() < 0) return "unknown";
    std::string sig = t.display("#{pane_dead_signal}");
    if (!sig.empty()) return "signal " + sig;
    return "exit " + t.display("#{pane_dead_status}");
}

struct Endings : ::testing::Test {
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
        // The crash signals dump core by default; not into the test directories.
        rlimit none{0, 0};
        getrlimit(RLIMIT_CORE, &none);
        none.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &none);
    }
};

// Each ending signal, sent while full-screen: the terminal comes back, the
// shell sees 128 + the signal and a parent sees the signal itself.
TEST_F(Endings, EverySignalRestoresTheTerminalAndEndsWithThatSignal) {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        {
            mqltest::TempDir dir{"mqlend"};
            TmuxSession t(dir.path, withModesKept({MARQLAB_KEYS_BIN}));
            ASSERT_TRUE(t.started && t.waitFor(kKeysReady)) << t.capture();
            EXPECT_EQ(flags(t), kFullScreen);
            pid_t pid = t.childPid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, sig), 0);
            ASSERT_TRUE(t.waitForReportedExit()) << t.capture();
            EXPECT_EQ(t.reportedExit(), 128 + sig);
            EXPECT_EQ(flags(t), kRestored);
            expectModesKept(dir.path);
            EXPECT_EQ(t.capture().find("Keys and clicks:"), std::string::npos) << t.capture();
        }
        {
            TmuxSession t("/tmp", {MARQLAB_KEYS_BIN});
            ASSERT_TRUE(t.started && t.waitFor(kKeysReady)) << t.capture();
            ASSERT_EQ(kill(t.panePid(), sig), 0);
            ASSERT_TRUE(t.waitForExit());
            EXPECT_EQ(paneEnding(t), "signal " + std::to_string(sig));
        }
    }
}

// The driver's signal characters are off; typed, Ctrl+\\ is a key and
// Ctrl+C the interrupt it was, the terminal restored.
TEST_F(Endings, CtrlCTypedEndsAsTheInterrupt) {
    mqltest::TempDir dir{"mqlintr"};
    TmuxSession t(dir.path, withModesKept({MARQLAB_KEYS_BIN}));
    ASSERT_TRUE(t.started && t.waitFor(kKeysReady)) << t.capture();
    ASSERT_TRUE(t.sendKeys({"C-\\"}));
    ASSERT_TRUE(t.waitFor(" 1 Key: 28")) << t.capture();
    ASSERT_TRUE(t.sendKeys({"C-c"}));
    ASSERT_TRUE(t.waitForReportedExit()) << t.capture();
    EXPECT_EQ(t.reportedExit(), 128 + SIGINT);
    EXPECT_EQ(flags(t), kRestored);
    expectModesKept(dir.path);
}

// A stop, by kill or by Ctrl+Z, gives the shell its terminal back; fg takes
// it again, repainted, with the mouse and the keys working.
TEST_F(Endings, StopLeavesTheScreenAndContinueTakesItBack) {
    mqltest::TempDir dir{"mqlstop"};
    // An interactive shell, for job control; dash keeps its hands off the modes.
    TmuxSession t(dir.path, {"sh", "-i"}, {"PS1=$ ", "ENV="});
    ASSERT_TRUE(t.started && t.waitFor("$")) << t.capture();
    ASSERT_TRUE(t.sendText("stty -g >before; clear; " + std::string(MARQLAB_KEYS_BIN) + "\n"));
    ASSERT_TRUE(t.waitFor(kKeysReady)) << t.capture();
    int logged = 0;
    for (bool byKill : {true, false}) {
        SCOPED_TRACE(byKill ? "kill -TSTP" : "Ctrl+Z");
        ASSERT_TRUE(flagsBecome(t, kFullScreen)) << flags(t);
        if (byKill) {
            pid_t pid = t.childPid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, SIGTSTP), 0);
        } else {
            ASSERT_TRUE(t.sendKeys({"C-z"}));
        }
        ASSERT_TRUE(t.waitFor("Stopped")) << t.capture();
        ASSERT_TRUE(flagsBecome(t, kRestored)) << flags(t);
        fs::remove(dir / "stopped");
        ASSERT_TRUE(t.sendText("stty -g >stopped; clear; fg\n"));
        ASSERT_TRUE(t.waitFor(kKeysReady)) << t.capture();
        EXPECT_EQ(readAll(dir / "stopped"), readAll(dir / "before"));
        ASSERT_TRUE(flagsBecome(t, kFullScreen)) << flags(t);
        ASSERT_TRUE(t.sendKeys({"M-g"}));
        ASSERT_TRUE(t.waitFor(" " + std::to_string(++logged) + " Key: 0,34")) << t.capture();
        ASSERT_TRUE(t.click(3, 5));
        ASSERT_TRUE(t.waitFor(" " + std::to_string(++logged) + " Click: row 3 col 5"))
            << t.capture();
    }
    ASSERT_TRUE(t.sendKeys({"Escape", "Escape"}));
    ASSERT_TRUE(t.waitFor("marqlab-keys ended.")) << t.capture();
    EXPECT_TRUE(flagsBecome(t, kRestored)) << flags(t);
}

// Marqueelab ended by a signal while FIGlet or the editor runs: the child is
// ended too, by SIGKILL when it ignores SIGTERM, before the terminal is
// restored; nothing it would have written comes later.
TEST_F(Endings, AChildRunningAtTheEndIsEndedWithUs) {
    struct Case {
        const char* name;
        std::vector<std::string> keys; // from the main screen to the child's start
    };
    const Case cases[] = {
        {"FIGlet", {"M-g"}},
        {"editor", {"M-n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mqltest::RunDirCopy dir;
        const std::string pidFile = dir / "child.pid";
        // A FIGlet that answers the version query and then hangs in its render.
        writeProgram(dir / "slowfig", "case \"$1\" in -I*) echo 20205; exit 0;; esac\n"
                                      "echo $$ >'" +
                                          pidFile + "'\nexec sleep 30");
        // An editor that will not end on SIGTERM.
        writeProgram(dir / "stuckedit", "trap '' TERM\necho $$ >'" + pidFile + "'\nexec sleep 30");
        std::ofstream(dir / "MARQLAB.INI", std::ios::trunc)
            << "fonts=fonts\nfiglet=" << (dir / "slowfig") << "\ntexteditor=" << (dir / "stuckedit")
            << "\nscrollview=yes\nautoprevview=no\nautofileview=no\n";
        TmuxSession t(dir.path(), withModesKept({dir.program()}), dir.env());
        ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
        ASSERT_TRUE(t.sendKeys({"M-t"}));
        ASSERT_TRUE(t.waitFor("Type text and press ENTER.")) << t.capture();
        ASSERT_TRUE(t.sendText("hello"));
        ASSERT_TRUE(t.sendKeys({"Enter"}));
        ASSERT_TRUE(TmuxSession::waitUntil(
            [&] { return t.capture().find("Type text") == std::string::npos; },
            std::chrono::seconds(10)))
            << t.capture();
        ASSERT_TRUE(t.sendKeys(c.keys));
        ASSERT_TRUE(TmuxSession::waitUntil([&] { return !readAll(pidFile).empty(); },
                                           std::chrono::seconds(10)))
            << t.capture();
        pid_t child = std::atoi(readAll(pidFile).c_str());
        ASSERT_GT(child, 0);
        pid_t marqlab = t.childPid();
        ASSERT_GT(marqlab, 0);
        ASSERT_EQ(kill(marqlab, SIGTERM), 0);
        ASSERT_TRUE(t.waitForReportedExit()) << t.capture();
        EXPECT_EQ(t.reportedExit(), 128 + SIGTERM);
        // Waited for, not merely sent a signal: the process is gone already.
        EXPECT_EQ(kill(child, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        EXPECT_EQ(flags(t), kRestored);
        expectModesKept(dir.path());
    }
}

// A terminal curses cannot run on is refused with one line naming the cause,
// status 1, before anything is made; the version switch needs no terminal.
TEST_F(Endings, UnusableTerminalsAreRefusedAndTheVersionNeedsNone) {
    struct Case {
        const char* name;
        std::vector<std::string> command; // "$0" is the program
        const char* line;
    };
    const std::string refused = "Marqueelab needs a full-screen terminal: ";
    const Case cases[] = {
        {"TERM unset", {"env", "-u", "TERM", "sh", "-c", "exec \"$0\""}, "TERM is not set"},
        {"TERM empty", {"env", "TERM=", "sh", "-c", "exec \"$0\""}, "TERM is not set"},
        {"TERM unknown",
         {"env", "TERM=nosuchterminal", "sh", "-c", "exec \"$0\""},
         "the terminal type \"nosuchterminal\" (TERM) is unknown"},
        {"TERM=dumb",
         {"env", "TERM=dumb", "sh", "-c", "exec \"$0\""},
         "the terminal type \"dumb\" (TERM) cannot move the cursor"},
        {"input not a terminal",
         {"sh", "-c", "exec \"$0\" </dev/null"},
         "standard input is not a terminal"},
        {"output not a terminal",
         {"sh", "-c", "exec \"$0\" >output.txt"},
         "standard output is not a terminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mqltest::RunDirCopy dir;
        fs::remove(dir / "MARQLAB.INI");
        std::vector<std::string> command = c.command;
        command.push_back(dir.program());
        // Wide, so the line stays one row.
        TmuxSession t(dir.path(), TmuxSession::reportingExit(command), dir.env(), 160);
        ASSERT_TRUE(t.started && t.waitForReportedExit()) << t.capture();
        EXPECT_EQ(t.reportedExit(), 1);
        std::string pane = t.capture();
        EXPECT_EQ(pane.rfind(refused + c.line + "\n[exit 1]", 0), 0u) << pane;
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        EXPECT_FALSE(fs::exists(dir / "MARQLAB.INI"));
    }

    // The version box through a pipe, without TERM and without a terminal.
    mqltest::RunDirCopy dir;
    TmuxSession t(dir.path(),
                  TmuxSession::reportingExit(
                      {"env", "-u", "TERM", "sh", "-c",
                       "{ \"$0\" --version </dev/null; echo $? >status; } | cat >version.txt",
                       dir.program()}),
                  dir.env());
    ASSERT_TRUE(t.started && t.waitForReportedExit()) << t.capture();
    EXPECT_EQ(readAll(dir / "status"), "0\n");
    EXPECT_EQ(readAll(dir / "version.txt"), ".---------------------------------------.\n"
                                            "|   Marqueelab v1.15 By Brackenmoorly   |\n"
                                            "|     brackenmoorly@marqueelab.org      |\n"
                                            "`---------------------------------------'\n"
                                            "   Please see MARQLAB.TXT for more info\n"
                                            "\n");
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));

    // So is the help, which makes no workspace either.
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        mqltest::RunDirCopy helpDir;
        TmuxSession h(helpDir.path(),
                      TmuxSession::reportingExit(
                          {"env", "-u", "TERM", "sh", "-c",
                           "{ \"$0\" \"$1\" </dev/null; echo $? >status; } | cat >help.txt",
                           helpDir.program(), help}),
                      helpDir.env());
        ASSERT_TRUE(h.started && h.waitForReportedExit()) << h.capture();
        EXPECT_EQ(readAll(helpDir / "status"), "0\n");
        const std::string text = readAll(helpDir / "help.txt");
        EXPECT_EQ(text.rfind("Usage: marqlab [-v | --version | -h | --help]\n", 0), 0u) << text;
        EXPECT_NE(text.find("MARQLAB_NOCLIPBOARD"), std::string::npos) << text;
        EXPECT_TRUE(fs::is_empty(helpDir / "tmp"));
    }
}

// MARQLAB_NOMOUSE leaves the terminal's own selection alone: no mouse
// reporting, on the main screen nor after a program has had the terminal.
TEST_F(Endings, NoMouseSettingKeepsReportingOff) {
    mqltest::RunDirCopy dir;
    writeProgram(dir / "markedit", ": >'" + (dir / "edited") + "'");
    std::ofstream(dir / "MARQLAB.INI", std::ios::trunc)
        << "fonts=fonts\nfiglet=figlet.exe\ntexteditor=" << (dir / "markedit")
        << "\nscrollview=yes\nautoprevview=no\nautofileview=no\n";
    std::vector<std::string> env = dir.env();
    env.push_back("MARQLAB_NOMOUSE=1");
    TmuxSession t(dir.path(), TmuxSession::reportingExit({dir.program()}), env);
    ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
    EXPECT_EQ(flags(t), "1 0 0 0");
    ASSERT_TRUE(t.sendKeys({"M-n"}));
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return fs::exists(dir / "edited"); },
                                       std::chrono::seconds(10)))
        << t.capture();
    // The main screen was there before the editor ran; a key it answers after
    // it shows that everything written on the way back has reached the terminal.
    ASSERT_TRUE(t.sendKeys({"M-j"}));
    ASSERT_TRUE(t.waitFor("Justify:  Right")) << t.capture();
    EXPECT_EQ(flags(t), "1 0 0 0");
    ASSERT_TRUE(t.sendKeys({"Escape"}));
    ASSERT_TRUE(t.waitForReportedExit()) << t.capture();
    EXPECT_EQ(t.reportedExit(), 0);
}

} // namespace
