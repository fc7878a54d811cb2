// Alt+L in the real binary, in a real terminal: tmux with set-clipboard on
// keeps what it sends as a buffer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tmux/tmux_session.hpp"

namespace {

using mqltest::readFile;

// Row r (1-based) of the pane, trailing blanks cut.
std::string row(const mqltest::TmuxSession& t, int r) {
    std::istringstream lines(t.capture());
    std::string line;
    for (int i = 0; i < r && std::getline(lines, line); ++i) {
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

TEST(LiteralFigure, TheFigureAsALiteralInTheFileAndOnTheClipboard) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    auto rowIs = [&](int r, const std::string& text) {
        return mqltest::TmuxSession::waitUntil([&] { return row(t, r) == text; },
                                               std::chrono::seconds(10));
    };
    t.tmux({"set-option", "-s", "set-clipboard", "on"});

    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendText("Hi");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(rowIs(4, "Hi")) << t.capture();
    t.sendKeys({"M-g"});
    ASSERT_TRUE(rowIs(24, "FIGure saved as FIGURE.TXT in current directory.")) << t.capture();

    t.sendKeys({"M-l"});
    ASSERT_TRUE(rowIs(23, "Language: c  python  js  go  rust  lua  sh  json  (blank: none)"))
        << t.capture();
    EXPECT_EQ(row(t, 24), "Language:c");
    t.sendKeys({"BSpace"});
    t.sendText("go");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(rowIs(24, "FIGure as go code in LITERAL.TXT and on the clipboard (7 lines)"))
        << t.capture();
    const std::string go =
        "var banner = `\n _   _ _\n| | | (_)\n| |_| | |\n|  _  | |\n|_| |_|_|\n`[1:]\n";
    EXPECT_EQ(readFile(dir / "LITERAL.TXT"), go);
    EXPECT_EQ(t.tmux({"show-buffer"}).out, go);

    // The language typed last comes back in the box; Escape leaves all as it was.
    t.sendKeys({"M-l"});
    ASSERT_TRUE(rowIs(24, "Language:go")) << t.capture();
    t.sendKeys({"BSpace", "BSpace"});
    t.sendText("sh");
    t.sendKeys({"Escape"});
    ASSERT_TRUE(rowIs(24, "Cancelled")) << t.capture();
    EXPECT_EQ(readFile(dir / "LITERAL.TXT"), go);
    EXPECT_EQ(t.tmux({"show-buffer"}).out, go);
}

} // namespace
