// Marqueelab in the terminal a desktop opens: 80x24, a smaller one, the
// mouse wheel, Ctrl+Z where no shell takes the terminal, a Latin-1 locale.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/figlet_output.hpp"
#include "tmux/tmux_session.hpp"

namespace {

using mqltest::rtrim;
using mqltest::splitLines;

using mqltest::RunDirCopy;
using mqltest::TmuxSession;

constexpr const char* kWelcome = "Welcome to Marqueelab!";
constexpr const char* kWidthPrompt = "Output Width (80 is default):80";

// The pane's rows, trailing blanks cut, exactly as many as it has.
std::vector<std::string> paneRows(const TmuxSession& t, int count) {
    auto lines = splitLines(t.capture());
    lines.resize(static_cast<size_t>(count));
    return lines;
}

std::vector<std::string> slice(const std::vector<std::string>& v, size_t from, size_t count) {
    return std::vector<std::string>(v.begin() + static_cast<long>(from),
                                    v.begin() + static_cast<long>(from + count));
}

bool rowsBecome(const TmuxSession& t, int count, const std::vector<std::string>& want) {
    return TmuxSession::waitUntil([&] { return paneRows(t, count) == want; },
                                  std::chrono::seconds(10));
}

std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows)
        s += r + "\n";
    return s;
}

// The process state letter ('S', 'R', 'T' for stopped...) of a process.
char processState(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

struct DesktopTerminal : ::testing::Test {
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

// The main screen and the width prompt on 80x25 are the reference: 80x24
// shows its rows 1 to 24, and rows 2 to 25 while the prompt is open.
TEST_F(DesktopTerminal, TwentyFourRowsShowWhatIsNeeded) {
    RunDirCopy big, small;
    TmuxSession t25(big.path(), {big.program()}, big.env(), 80, 25);
    TmuxSession t24(small.path(), {small.program()}, small.env(), 80, 24);
    ASSERT_TRUE(t25.started && t25.waitFor(kWelcome)) << t25.capture();
    ASSERT_TRUE(t24.started && t24.waitFor(kWelcome)) << t24.capture();
    const auto main25 = paneRows(t25, 25);
    EXPECT_EQ(main25[0].substr(0, 15), "Font:  standard");
    EXPECT_EQ(main25[23], kWelcome);
    EXPECT_TRUE(rowsBecome(t24, 24, slice(main25, 0, 24))) << t24.capture();

    for (const TmuxSession* t : {&t25, &t24})
        ASSERT_TRUE(t->sendKeys({"M-w"}));
    ASSERT_TRUE(t25.waitFor(kWidthPrompt)) << t25.capture();
    const auto prompt25 = paneRows(t25, 25);
    EXPECT_EQ(prompt25[24], kWidthPrompt);
    EXPECT_TRUE(rowsBecome(t24, 24, slice(prompt25, 1, 24))) << t24.capture();

    // What is typed there shows; Escape closes the prompt and row 1 is back.
    for (const TmuxSession* t : {&t25, &t24})
        ASSERT_TRUE(t->sendKeys({"BSpace", "4"}));
    ASSERT_TRUE(t24.waitFor("Output Width (80 is default):84")) << t24.capture();
    for (const TmuxSession* t : {&t25, &t24})
        ASSERT_TRUE(t->sendKeys({"Escape"}));
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return paneRows(t25, 25)[24].empty(); },
                                       std::chrono::seconds(10)))
        << t25.capture();
    EXPECT_TRUE(rowsBecome(t24, 24, slice(paneRows(t25, 25), 0, 24))) << t24.capture();
}

// Below 80x24 the notice says how big the terminal is and how to leave;
// nothing typed there is kept, and Escape ends the program at once.
TEST_F(DesktopTerminal, TooSmallTerminalTellsItsSizeAndEscapeEnds) {
    struct Case {
        int cols, rows;
        std::string size;
    } cases[] = {{70, 20, "This one is 70x20."},
                 {79, 25, "This one is 79x25."},
                 {80, 23, "This one is 80x23."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        RunDirCopy dir;
        TmuxSession t(dir.path(), {dir.program()}, dir.env(), c.cols, c.rows);
        const std::vector<std::string> notice = {
            "The terminal is too small.", "Please make it at least", "80 columns by 24 rows.",
            c.size, "Press Esc to quit."};
        ASSERT_TRUE(t.started && rowsBecome(t, 5, notice)) << t.capture();
        ASSERT_TRUE(t.sendKeys({"Escape"}));
        ASSERT_TRUE(t.waitForExit()) << t.capture();
        EXPECT_EQ(t.exitStatus(), 0);
        EXPECT_EQ(t.display("#{alternate_on} #{mouse_any_flag}"), "0 0");
        // Ended as every status 0 ends: the workspace is gone.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
    }

    // Keys typed while it is too small are gone once it is big enough: Alt+W
    // would open the width prompt before Alt+J acted.
    RunDirCopy dir;
    TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started && t.waitFor(kWelcome)) << t.capture();
    ASSERT_EQ(t.tmux({"resize-window", "-t", t.target, "-x", "70", "-y", "20"}).status, 0);
    ASSERT_TRUE(t.waitFor("This one is 70x20.")) << t.capture();
    ASSERT_TRUE(t.sendKeys({"M-w", "a"}));
    ASSERT_TRUE(t.inputTaken());
    ASSERT_EQ(t.tmux({"resize-window", "-t", t.target, "-x", "80", "-y", "25"}).status, 0);
    ASSERT_TRUE(t.waitFor(kWelcome)) << t.capture();
    ASSERT_TRUE(t.sendKeys({"M-j"}));
    ASSERT_TRUE(t.waitFor("Justify:  Right")) << t.capture();
    EXPECT_EQ(t.capture().find("Output Width"), std::string::npos) << t.capture();
    ASSERT_TRUE(t.sendKeys({"Escape"}));
    ASSERT_TRUE(t.waitForExit()) << t.capture();
}

// A wheel notch moves the FIGure three lines, on the main screen and in the
// viewer; an arrow still moves one.
TEST_F(DesktopTerminal, WheelScrollsTheFigureAndTheViewer) {
    RunDirCopy dir;
    TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started && t.waitFor(kWelcome)) << t.capture();
    const std::vector<std::string> text = {"one", "two", "three", "four"};
    ASSERT_TRUE(t.sendKeys({"M-t"}));
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(t.sendKeys({"Down"}));
        }
        ASSERT_TRUE(t.sendText(text[i]));
    }
    ASSERT_TRUE(t.sendKeys({"Enter"}));
    ASSERT_TRUE(t.waitFor("\nfour\n")) << t.capture();
    ASSERT_TRUE(t.sendKeys({"M-g"}));
    ASSERT_TRUE(t.waitFor("FIGure saved as FIGURE.TXT in current directory.")) << t.capture();
    const auto figure = splitLines(mqltest::figletOutput({"-w", "80", "-f", dir / "fonts/standard"},
                                                         "one\ntwo\nthree\nfour\n", dir.path()));
    ASSERT_GE(figure.size(), 24u); // enough for the viewer to move
    auto window = [&](size_t first, size_t count) {
        std::vector<std::string> w;
        for (size_t i = first - 1; i < first - 1 + count; ++i)
            w.push_back(i < figure.size() ? figure[i] : "");
        return w;
    };
    auto figureArea = [&] { return slice(paneRows(t, 25), 8, 14); };
    auto areaBecomes = [&](size_t first) {
        return TmuxSession::waitUntil([&] { return figureArea() == window(first, 14); },
                                      std::chrono::seconds(10));
    };
    const std::string up = "\x1b[<64;40;15M", down = "\x1b[<65;40;15M";
    const std::string x10Down =
        std::string("\x1b[M") + char(32 + 65) + char(32 + 40) + char(32 + 15);
    ASSERT_TRUE(areaBecomes(1)) << t.capture();

    struct Step {
        const char* what;
        std::string bytes; // or, when empty, the key
        std::string key;
        size_t first; // the line shown first afterwards
    } mainSteps[] = {
        {"a notch down", down, "", 4},
        {"an X10 notch down", x10Down, "", 7},
        {"a notch up", up, "", 4},
        {"an arrow", "", "Up", 3},
        {"two notches up stop at the top", up + up, "", 1},
    };
    for (const Step& s : mainSteps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.bytes.empty() ? t.sendKeys({s.key}) : t.sendBytes(s.bytes));
        ASSERT_TRUE(areaBecomes(s.first)) << joined(figureArea());
    }

    // The viewer: text on rows 2 to 21.
    ASSERT_TRUE(t.sendKeys({"M-2"}));
    ASSERT_TRUE(t.waitFor("FIGure Viewer")) << t.capture();
    const size_t last = figure.size() - 20 + 1; // the first line at the bottom
    auto viewerBecomes = [&](size_t first) {
        return TmuxSession::waitUntil(
            [&] { return slice(paneRows(t, 25), 1, 20) == window(first, 20); },
            std::chrono::seconds(10));
    };
    ASSERT_TRUE(viewerBecomes(1)) << t.capture();
    Step viewerSteps[] = {
        {"a notch down", down, "", std::min<size_t>(4, last)},
        {"more notches stop at the bottom", down + down + down, "", last},
        {"an arrow", "", "Up", last - 1},
        {"a notch up", up, "", last > 4 ? last - 4 : 1},
    };
    for (const Step& s : viewerSteps) {
        SCOPED_TRACE(std::string("viewer: ") + s.what);
        ASSERT_TRUE(s.bytes.empty() ? t.sendKeys({s.key}) : t.sendBytes(s.bytes));
        ASSERT_TRUE(viewerBecomes(s.first)) << t.capture();
    }
    ASSERT_TRUE(t.sendKeys({"Escape"}));
    ASSERT_TRUE(t.waitFor("Justify:  Left")) << t.capture();
    // Back on the main screen the FIGure is where it was.
    EXPECT_TRUE(areaBecomes(1)) << joined(figureArea());
}

// Ctrl+Z where the stop cannot happen: the program is the pane's own
// process (no shell to take the terminal), or its parent ignores the stop.
// The screen is all there afterwards and the keys work.
TEST_F(DesktopTerminal, CtrlZWithoutJobControlKeepsTheScreen) {
    struct Case {
        const char* name;
        std::string prefix;
    } cases[] = {{"orphaned", "exec "}, {"ignored", "trap '' TSTP; exec "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunDirCopy dir;
        TmuxSession t(dir.path(), {c.prefix + "'" + dir.program() + "'"}, dir.env());
        ASSERT_TRUE(t.started && t.waitFor(kWelcome)) << t.capture();
        const auto before = paneRows(t, 25);
        ASSERT_TRUE(t.sendKeys({"C-z"}));
        ASSERT_TRUE(t.sendKeys({"M-j"}));
        auto want = before;
        want[1].replace(0, 15, "Justify:  Right");
        want[23].clear(); // the welcome is shown once
        EXPECT_TRUE(rowsBecome(t, 25, want)) << t.capture();
        EXPECT_NE(processState(t.panePid()), 'T');
        EXPECT_EQ(t.display("#{alternate_on} #{mouse_any_flag}"), "1 1");
        ASSERT_TRUE(t.sendKeys({"Escape"}));
        ASSERT_TRUE(t.waitForExit()) << t.capture();
        EXPECT_EQ(t.exitStatus(), 0);
    }
}

// A Latin-1 locale (made for the test with localedef, or only named) gets
// the one line before the screen; C and POSIX do not.
TEST_F(DesktopTerminal, ALocaleNeitherUtf8NorAsciiIsMentioned) {
    mqltest::TempDir locales{"mqlloc"};
    const std::string make =
        "localedef -i en_US -f ISO-8859-1 '" + (locales / "en_US.ISO-8859-1") + "' >/dev/null 2>&1";
    int made = std::system(make.c_str());
    if (made == -1 || !WIFEXITED(made) || WEXITSTATUS(made) != 0)
        GTEST_SKIP() << "localedef cannot make an ISO-8859-1 locale here";
    const std::string notice =
        "Marqueelab works in UTF-8; in this ISO-8859-1 locale accents go wrong.";
    struct Case {
        const char* locale;
        bool mentioned;
    } cases[] = {{"en_US.ISO-8859-1", true},
                 {"de_DE.ISO-8859-1", true}, // not made: the name alone tells
                 {"C", false},
                 {"POSIX", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        RunDirCopy dir;
        auto env = dir.env();
        env.push_back("LOCPATH=" + locales.path);
        env.push_back(std::string("LC_ALL=") + c.locale);
        TmuxSession t(dir.path(), {dir.program()}, env);
        ASSERT_TRUE(t.started && t.waitFor(kWelcome)) << t.capture();
        ASSERT_TRUE(t.sendKeys({"Escape"}));
        ASSERT_TRUE(t.waitForExit()) << t.capture();
        // With the history: the line-mode rows may have scrolled off the pane.
        const std::string after = t.tmux({"capture-pane", "-p", "-S", "-100", "-t", t.target}).out;
        ASSERT_NE(after.find("Marqueelab, version 1.15"), std::string::npos) << after;
        EXPECT_EQ(after.find(notice) != std::string::npos, c.mentioned) << after;
        EXPECT_EQ(t.exitStatus(), 0);
    }
}

} // namespace
