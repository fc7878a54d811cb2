// marqlab-keys in a real terminal: what tmux sends for each key comes back as
// its BIOS code, clicks as cells and units, and every ending gives the
// terminal back as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux/tmux_session.hpp"

namespace {

using mqltest::TmuxSession;

constexpr const char* kReady = "Escape twice ends.";

struct KeysRun {
    TmuxSession tmux;
    int logged = 0; // lines marqlab-keys has logged so far

    KeysRun() : tmux("/tmp", TmuxSession::reportingExit({MARQLAB_KEYS_BIN})) {}

    bool ready() { return tmux.started && tmux.waitFor(kReady); }

    // The next log line reads `text`, e.g. "Key: 0,20".
    bool expectLogged(const std::string& text) {
        ++logged;
        return tmux.waitFor(" " + std::to_string(logged) + " " + text);
    }

    std::string flags() {
        return tmux.display("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}");
    }
};

// CPU time (user + system, clock ticks) a process has used so far.
long cpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

TEST(KeysInTmux, EveryKeyAndClickComesBackAsItsBiosCode) {
    KeysRun run;
    ASSERT_TRUE(run.ready()) << run.tmux.capture();
    EXPECT_EQ(run.flags(), "1 1 1 0"); // alternate screen, SGR mouse on, cursor hidden

    struct Case {
        std::vector<std::string> keys; // tmux key names
        std::string bytes;             // or raw bytes
        std::string logged;
    } cases[] = {
        {{"M-t"}, "", "Key: 0,20"},
        {{"M-="}, "", "Key: 0,131"},
        {{"M--"}, "", "Key: 0,130"},
        {{"M-1"}, "", "Key: 0,120"},
        {{"F1"}, "", "Key: 0,59"},
        {{"F5"}, "", "Key: 0,63"},
        {{"F6"}, "", "Key: 0,64"},
        {{"F12"}, "", "Key: 0,134"},
        {{"C-Home"}, "", "Key: 0,119"},
        {{"C-Left"}, "", "Key: 0,115"},
        {{"C-Right"}, "", "Key: 0,116"},
        {{"NPage"}, "", "Key: 0,81"},
        {{"IC"}, "", "Key: 0,82"},
        {{"DC"}, "", "Key: 0,83"},
        {{"Up"}, "", "Key: 0,72"},
        {{"BSpace"}, "", "Key: 8"},
        {{"C-h"}, "", "Key: 8"},
        {{"Enter"}, "", "Key: 13"},
        {{"Escape"}, "", "Key: 27"},
        {{"x"}, "", "Key: 120 'x'"},  // the Escape before it was alone: no Alt+X
        {{}, "\x1b[[A", "Key: 0,59"}, // the Linux console's F1
        {{}, "\x1b[1~", "Key: 0,71"}, // and its Home
        {{}, "\xc3\xa9", "Key: 130"}, // UTF-8 into code page 437
        {{}, "\x1b[<0;5;3M\x1b[<0;5;3m", "Click: row 3 col 5 x 32 y 16"},
        {{}, "\x1b[<2;10;7M\x1b[<2;10;7m", "Right click: row 7 col 10 x 72 y 48"},
        {{}, "\x1b[<64;4;6M", "Wheel up 1: row 6 col 4 x 24 y 40"},
        {{}, "\x1b[<65;4;6M", "Wheel down 1: row 6 col 4 x 24 y 40"},
    };
    for (const auto& c : cases) {
        if (!c.keys.empty())
            ASSERT_TRUE(run.tmux.sendKeys(c.keys));
        else
            ASSERT_TRUE(run.tmux.sendBytes(c.bytes));
        ASSERT_TRUE(run.expectLogged(c.logged)) << c.logged << "\n" << run.tmux.capture();
    }

    // Escape twice in a row ends it; the user's terminal is back.
    ASSERT_TRUE(run.tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(run.expectLogged("Key: 27"));
    ASSERT_TRUE(run.tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(run.tmux.waitForReportedExit()) << run.tmux.capture();
    EXPECT_EQ(run.tmux.reportedExit(), 0);
    std::string after = run.tmux.capture();
    EXPECT_NE(after.find("marqlab-keys ended."), std::string::npos) << after;
    EXPECT_EQ(after.find("Keys and clicks:"), std::string::npos) << after;
    EXPECT_EQ(run.flags(), "0 0 0 1");
}

TEST(KeysInTmux, TableShowsTheCodePage437Glyphs) {
    KeysRun run;
    ASSERT_TRUE(run.ready()) << run.tmux.capture();
    std::string screen = run.tmux.capture();
    // 24 and 25, 193 to 197, 219 to 223, as the terminal shows them.
    EXPECT_NE(screen.find("1x  ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ←"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Cx  └ ┴ ┬ ├ ─ ┼"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Dx  ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Ex  α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩"), std::string::npos) << screen;
}

TEST(KeysInTmux, EightColourTerminalShowsBrightForegroundsInBold) {
    TmuxSession tmux("/tmp", {MARQLAB_KEYS_BIN}, {}, 80, 25, "xterm");
    ASSERT_TRUE(tmux.started && tmux.waitFor(kReady)) << tmux.capture();
    std::string screen = tmux.capture(true);
    size_t row = screen.find("Foreground:");
    ASSERT_NE(row, std::string::npos) << screen;
    std::string foreground = screen.substr(row, screen.find('\n', row) - row);
    // Colour 8 is black made bright: bold black; no colour beyond the eight.
    EXPECT_NE(foreground.find("\x1b[1m\x1b[30m 8 "), std::string::npos) << foreground;
    EXPECT_EQ(screen.find("\x1b[9"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\x1b[10"), std::string::npos) << screen;
}

TEST(KeysInTmux, IdleUsesNoCpu) {
    KeysRun run;
    ASSERT_TRUE(run.ready()) << run.tmux.capture();
    pid_t pid = run.tmux.childPid();
    ASSERT_GT(pid, 0);
    // A pending Escape is the one short timed wait; settle it first.
    ASSERT_TRUE(run.tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(run.expectLogged("Key: 27"));
    long before = cpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    long after = cpuTicks(pid);
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 2) << "ticks while idle";
}

// Keys typed on the too-small screen are dropped: they were typed blind.
TEST(KeysInTmux, SmallTerminalShowsANoticeAndKeepsNoKey) {
    KeysRun run;
    ASSERT_TRUE(run.ready()) << run.tmux.capture();
    ASSERT_EQ(
        run.tmux.tmux({"resize-window", "-t", run.tmux.target, "-x", "60", "-y", "20"}).status, 0);
    ASSERT_TRUE(run.tmux.waitFor("80 columns by 24 rows.\nThis one is 60x20."))
        << run.tmux.capture();
    // Still too small after a resize: the notice is drawn whole again.
    ASSERT_EQ(run.tmux.tmux({"resize-window", "-t", run.tmux.target, "-x", "12", "-y", "2"}).status,
              0);
    ASSERT_TRUE(run.tmux.waitFor("The terminal\nPlease make")) << run.tmux.capture();
    ASSERT_EQ(
        run.tmux.tmux({"resize-window", "-t", run.tmux.target, "-x", "40", "-y", "10"}).status, 0);
    ASSERT_TRUE(run.tmux.waitFor("The terminal is too small.\nPlease make it at least\n80 "
                                 "columns by 24 rows.\nThis one is 40x10.\nPress Esc to quit.\n\n"))
        << run.tmux.capture();
    ASSERT_TRUE(run.tmux.sendKeys({"M-g"}));
    ASSERT_TRUE(run.tmux.sendKeys({"F2"}));
    ASSERT_TRUE(run.tmux.inputTaken());
    ASSERT_EQ(
        run.tmux.tmux({"resize-window", "-t", run.tmux.target, "-x", "80", "-y", "25"}).status, 0);
    ASSERT_TRUE(run.tmux.waitFor(kReady)) << run.tmux.capture();
    ASSERT_TRUE(run.tmux.sendKeys({"F1"}));
    EXPECT_TRUE(run.expectLogged("Key: 0,59")) << run.tmux.capture();
    EXPECT_EQ(run.tmux.capture().find("Key: 0,34"), std::string::npos) << run.tmux.capture();
    EXPECT_NE(run.tmux.capture().find("Cx  └ ┴ ┬ ├ ─ ┼"), std::string::npos);
}

// Alt+N hands the real terminal to the editor (here cat, reading the
// terminal) and takes it back: the user's terminal modes while it runs,
// full-screen mode, mouse and a repainted screen afterwards.
TEST(TerminalInTmux, AProgramGetsTheTerminalAndEverythingComesBack) {
    mqltest::RunDirCopy dir;
    {
        std::ofstream ini(dir / "MARQLAB.INI", std::ios::trunc);
        ini << "fonts=fonts\nfiglet=figlet.exe\ntexteditor=cat\nscrollview=yes\n"
               "autoprevview=no\nautofileview=no\n";
    }
    TmuxSession tmux(dir.path(), TmuxSession::reportingExit({dir.program()}), dir.env());
    auto flags = [&] {
        return tmux.display("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}");
    };
    ASSERT_TRUE(tmux.started && tmux.waitFor("Welcome to Marqueelab!")) << tmux.capture();
    EXPECT_EQ(flags(), "1 1 1 0");

    ASSERT_TRUE(tmux.sendKeys({"M-n"}));
    ASSERT_TRUE(
        TmuxSession::waitUntil([&] { return flags() == "0 0 0 1"; }, std::chrono::seconds(10)))
        << flags();
    ASSERT_TRUE(tmux.sendText("typed for cat"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    // The terminal echoes the line and cat writes it back.
    ASSERT_TRUE(tmux.waitFor("typed for cat\ntyped for cat")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"C-d"}));

    ASSERT_TRUE(tmux.waitFor("Alt+G process FIGure")) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("typed for cat"), std::string::npos) << tmux.capture();
    // Keys and clicks work again: a click on the justification field. Its
    // answer also shows that the modes sent after the repaint have arrived.
    ASSERT_TRUE(tmux.click(2, 5));
    ASSERT_TRUE(tmux.waitFor("Justify:  Right")) << tmux.capture();
    EXPECT_EQ(flags(), "1 1 1 0");
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForReportedExit()) << tmux.capture();
    EXPECT_EQ(tmux.reportedExit(), 0);
}

TEST(KeysInTmux, EndingSignalsRestoreTheTerminal) {
    const std::pair<int, int> signals[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (auto [sig, status] : signals) {
        KeysRun run;
        ASSERT_TRUE(run.ready()) << run.tmux.capture();
        EXPECT_EQ(run.flags(), "1 1 1 0");
        pid_t pid = run.tmux.childPid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(run.tmux.waitForReportedExit()) << run.tmux.capture();
        EXPECT_EQ(run.tmux.reportedExit(), status) << sig;
        EXPECT_EQ(run.flags(), "0 0 0 1") << sig;
        EXPECT_EQ(run.tmux.capture().find("Keys and clicks:"), std::string::npos) << sig;
    }
}

TEST(KeysInTmux, SigtermStatusReachesTheTerminal) {
    TmuxSession tmux("/tmp", {MARQLAB_KEYS_BIN});
    ASSERT_TRUE(tmux.started && tmux.waitFor(kReady)) << tmux.capture();
    ASSERT_EQ(kill(tmux.panePid(), SIGTERM), 0);
    ASSERT_TRUE(tmux.waitForExit());
    EXPECT_EQ(tmux.exitStatus(), 143);
}

} // namespace
