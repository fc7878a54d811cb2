// The interactive core as a new user meets it: the real binary in a real
// terminal, in a copy of the ready-to-run directory, against the real FIGlet.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/figlet_output.hpp"
#include "tmux/tmux_session.hpp"

namespace fs = std::filesystem;

namespace {

using mqltest::rtrim;
using mqltest::splitLines;

using mqltest::readFile;
using mqltest::writeFile;

// Rows 1 to 25 of the pane, trailing blanks cut.
std::vector<std::string> rows(const mqltest::TmuxSession& t) {
    auto lines = splitLines(t.capture());
    lines.resize(25);
    return lines;
}

// FIGure area rows 9 to 22 as the viewer shows them from a line and column.
std::vector<std::string> expectedWindow(const std::vector<std::string>& figure, size_t firstLine,
                                        size_t firstColumn) {
    std::vector<std::string> window;
    for (size_t i = 0; i < 14; ++i) {
        size_t at = firstLine - 1 + i;
        std::string line = at < figure.size() ? figure[at] : "";
        line = line.size() >= firstColumn ? line.substr(firstColumn - 1, 80) : "";
        window.push_back(rtrim(line));
    }
    return window;
}

std::vector<std::string> figureArea(const std::vector<std::string>& screen) {
    return std::vector<std::string>(screen.begin() + 8, screen.begin() + 22);
}

struct CoreFlows : ::testing::Test {
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

} // namespace

TEST_F(CoreFlows, TypeRenderScrollAndQuit) {
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir / "marqlab"}, {"TEMP=" + dir / "tmp"});
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    const std::string fonts = dir / "fonts/standard";
    auto until = [&](auto pred) {
        return mqltest::TmuxSession::waitUntil([&] { return pred(rows(t)); },
                                               std::chrono::seconds(10));
    };

    // Line 1, then line 2 with F5 pasting the start of line 1.
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendText("Hello there");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(until([](auto r) { return r[23].empty(); }));
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendKeys({"Down"});
    t.sendText("Hi ");
    t.sendKeys({"F5", "Enter"});
    ASSERT_TRUE(until([](auto r) { return r[4] == "Hi Hello there"; })) << t.capture();
    EXPECT_EQ(rows(t)[3], "Hello there");

    const std::string input = "Hello there\nHi Hello there\n";
    auto render = [&](const std::vector<std::string>& options) {
        t.sendKeys({"M-g"});
        EXPECT_TRUE(t.waitFor("FIGure saved as FIGURE.TXT in current directory.")) << t.capture();
        auto expected = splitLines(mqltest::figletOutput(options, input, dir.path()));
        EXPECT_EQ(figureArea(rows(t)), expectedWindow(expected, 1, 1)) << t.capture();
        EXPECT_EQ(readFile(dir / "FIGURE.TXT"), mqltest::figletOutput(options, input, dir.path()));
        return expected;
    };
    auto figure = render({"-w", "80", "-f", fonts});

    // The arrows move the window; Ctrl+Home goes back and says so at the next redraw.
    t.sendKeys({"Down", "Right"});
    ASSERT_TRUE(until([&](auto r) { return figureArea(r) == expectedWindow(figure, 2, 2); }))
        << t.capture();
    t.sendKeys({"C-Home"});
    ASSERT_TRUE(until([&](auto r) { return figureArea(r) == expectedWindow(figure, 1, 1); }));
    EXPECT_EQ(rows(t)[23].find("Quick-Reset"), std::string::npos);

    // Alt+J: Right, and the FIGure follows with -r; then Middle with -c.
    t.sendKeys({"M-j"});
    ASSERT_TRUE(t.waitFor("Viewer Quick-Reset"));
    EXPECT_EQ(rows(t)[1].substr(0, 15), "Justify:  Right");
    render({"-r", "-w", "80", "-f", fonts});
    t.sendKeys({"M-j"});
    ASSERT_TRUE(until([](auto r) { return r[1].substr(0, 16) == "Justify:  Middle"; }));
    render({"-c", "-w", "80", "-f", fonts});
    t.sendKeys({"M-j"});
    ASSERT_TRUE(until([](auto r) { return r[1].substr(0, 14) == "Justify:  Left"; }));

    // Alt+W 40 narrows it.
    t.sendKeys({"M-w"});
    ASSERT_TRUE(t.waitFor("Output Width (80 is default):80"));
    t.sendKeys({"BSpace", "BSpace"});
    t.sendText("40");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(until([](auto r) { return r[24].empty(); }));
    render({"-w", "40", "-f", fonts});

    // Alt+1 -k is passed on.
    t.sendKeys({"M-1"});
    ASSERT_TRUE(t.waitFor("Additional command line parameters:"));
    // "--": tmux would take a text starting with '-' as an option of its own.
    t.tmux({"send-keys", "-t", t.target, "-l", "--", "-k"});
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("Custom Parameters: -k")) << t.capture();
    render({"-w", "40", "-f", fonts, "-k"});

    // Alt+E writes the copy.
    t.sendKeys({"M-e"});
    ASSERT_TRUE(t.waitFor("File Name:"));
    t.sendText("my copy.txt");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("Saved to my copy.txt")) << t.capture();
    EXPECT_EQ(readFile(dir / "my copy.txt"), readFile(dir / "FIGURE.TXT"));

    // Onto a file of the user's it asks first: n keeps it, y replaces it.
    mqltest::writeFile(dir / "my copy.txt", "my notes\n");
    for (const char* answer : {"n", "y"}) {
        t.sendKeys({"M-e"});
        ASSERT_TRUE(t.waitFor("File Name:my copy.txt"));
        t.sendKeys({"Enter"});
        ASSERT_TRUE(t.waitFor("my copy.txt exists. Replace it? (y/n)")) << t.capture();
        t.sendKeys({answer});
        ASSERT_TRUE(t.waitFor(answer[0] == 'n' ? "Not saved" : "Saved to my copy.txt"))
            << t.capture();
        EXPECT_EQ(readFile(dir / "my copy.txt"),
                  answer[0] == 'n' ? "my notes\n" : readFile(dir / "FIGURE.TXT"));
    }

    // A click on the "Justify:" label acts as Alt+J.
    t.click(2, 3);
    ASSERT_TRUE(until([](auto r) { return r[1].substr(0, 15) == "Justify:  Right"; }))
        << t.capture();

    // Escape quits with the farewell and leaves no workspace.
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 0);
    EXPECT_NE(t.capture().find("Marqueelab, version 1.15"), std::string::npos) << t.capture();
    EXPECT_FALSE(fs::exists(dir / "tmp/mqltemp"));
}

TEST_F(CoreFlows, WithoutScrollViewTheFifteenCapturedRowsShow) {
    mqltest::RunDirCopy dir;
    writeFile(dir / "MARQLAB.INI", "fonts=fonts\nfiglet=figlet.exe\ntexteditor=edit\n"
                                   "scrollview=no\nautoprevview=yes\nautofileview=yes\n");
    mqltest::TmuxSession t(dir.path(), {dir / "marqlab"}, {"TEMP=" + dir / "tmp"});
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    // Three lines: eighteen FIGure rows, of which fifteen are kept.
    t.sendText("Marqueelab FIGlet");
    t.sendKeys({"Down"});
    t.sendText("two");
    t.sendKeys({"Down"});
    t.sendText("three");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(mqltest::TmuxSession::waitUntil([&] { return rows(t)[23].empty(); },
                                                std::chrono::seconds(10)));
    t.sendKeys({"M-g"});
    ASSERT_TRUE(t.waitFor("FIGure saved as FIGURE.TXT in current directory.")) << t.capture();
    auto figure = splitLines(mqltest::figletOutput({"-w", "80", "-f", dir / "fonts/standard"},
                                                   "Marqueelab FIGlet\ntwo\nthree\n", dir.path()));
    ASSERT_GE(figure.size(), 16u);
    auto screen = rows(t);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(screen[8 + i], rtrim(figure[i].substr(0, 79))) << "row " << 9 + i;
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit());
    EXPECT_EQ(t.exitStatus(), 0);
}

// F10, the key other full-screen programs quit with, quits as Escape does.
TEST_F(CoreFlows, F10QuitsAsEscapeDoes) {
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir / "marqlab"}, {"TEMP=" + dir / "tmp"});
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    EXPECT_TRUE(fs::is_directory(dir / "tmp/mqltemp"));
    t.sendKeys({"F10"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 0);
    const std::string pane = t.capture();
    EXPECT_NE(pane.find("          Marqueelab, version 1.15\n"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\n" + std::string(44, '-') + "\n"), std::string::npos) << pane;
    EXPECT_FALSE(fs::exists(dir / "tmp/mqltemp"));
}

// An unbound key beeps through curses, and the program goes on.
TEST_F(CoreFlows, AnUnboundKeyBeepsAndTheProgramGoesOn) {
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir / "marqlab"}, {"TEMP=" + dir / "tmp"});
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    t.sendKeys({"F12", "F12", "M-j"});
    ASSERT_TRUE(t.waitFor("Right")) << t.capture();
    EXPECT_FALSE(t.exited());
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 0);
}
