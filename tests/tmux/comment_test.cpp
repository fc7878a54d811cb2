// Alt+K in the real binary, in a real terminal: tmux with set-clipboard on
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
    // Cutting the padding lets rowIs compare a whole row, so extra text after the expected message
    // fails the match.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

TEST(CommentFigure, TheFigureInACommentInTheFileAndOnTheClipboard) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    auto rowIs = [&](int r, const std::string& text) {
        return mqltest::TmuxSession::waitUntil([&] { return row(t, r) == text; },
                                               std::chrono::seconds(10));
    };
    // Must be on before Alt+K, or tmux would not keep the sequence as a buffer for show-buffer to
    // return.
    t.tmux({"set-option", "-s", "set-clipboard", "on"});

    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendText("Hi");
    t.sendKeys({"Enter"});
    // Waiting for the text in row 4 makes sure the entry is finished before Alt+G is sent.
    ASSERT_TRUE(rowIs(4, "Hi")) << t.capture();
    t.sendKeys({"M-g"});
    ASSERT_TRUE(rowIs(24, "FIGure saved as FIGURE.TXT in current directory.")) << t.capture();

    t.sendKeys({"M-k"});
    ASSERT_TRUE(rowIs(23, "Comment style: //  #  ;  --  REM  /*  <!--  (blank: none)"))
        << t.capture();
    EXPECT_EQ(row(t, 24), "Style://");
    // The box opens with // already in it, so two backspaces empty it before the new style is
    // typed.
    t.sendKeys({"BSpace", "BSpace"});
    t.sendText("#");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(rowIs(24, "FIGure as a comment in COMMENT.TXT and on the clipboard (5 lines)"))
        << t.capture();
    // Each FIGure row gets "# " in front and no line ends in a blank. The five lines here are the
    // five the message counts.
    EXPECT_EQ(readFile(dir / "COMMENT.TXT"),
              "#  _   _ _\n# | | | (_)\n# | |_| | |\n# |  _  | |\n# |_| |_|_|\n");
    EXPECT_EQ(t.tmux({"show-buffer"}).out, readFile(dir / "COMMENT.TXT"));

    // The style typed last comes back in the box.
    t.sendKeys({"M-k"});
    ASSERT_TRUE(rowIs(24, "Style:#")) << t.capture();
    // One backspace is enough this time, as the box holds the single character #.
    t.sendKeys({"BSpace"});
    t.sendText("/*");
    t.sendKeys({"Enter"});
    // Seven lines are the five FIGure rows plus one line each for the opening and closing marks.
    ASSERT_TRUE(rowIs(24, "FIGure as a comment in COMMENT.TXT and on the clipboard (7 lines)"))
        << t.capture();
    const std::string block =
        "/*\n *  _   _ _\n * | | | (_)\n * | |_| | |\n * |  _  | |\n * |_| |_|_|\n */\n";
    // Comparing the whole file also shows that the second comment replaced the first and was not
    // added after it.
    EXPECT_EQ(readFile(dir / "COMMENT.TXT"), block);
    EXPECT_EQ(t.tmux({"show-buffer"}).out, block);
}

} // namespace
