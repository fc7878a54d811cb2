// Alt+K in the real binary, in a real terminal: tmux with set-clipboard on
// keeps what it sends as a buffer.
#include <gtest/gtest.h>

#include <string>

#include "tmux/screen_steps.hpp"
#include "tmux/tmux_session.hpp"

namespace {

using mqltest::paneRow;
using mqltest::readFile;
using mqltest::waitForRow;

// Makes one figure and wraps it twice with Alt+K, first in a line style, then in a block style,
// comparing COMMENT.TXT and the tmux buffer with the exact text. The second pass depends on the
// first, whose style the box offers again.
TEST(CommentFigure, TheFigureInACommentInTheFileAndOnTheClipboard) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(mqltest::welcomed(t));
    mqltest::keepClipboard(t);

    ASSERT_TRUE(mqltest::figureMade(t, "Hi"));

    t.sendKeys({"M-k"});
    ASSERT_TRUE(waitForRow(t, 23, "Comment style: //  #  ;  --  REM  /*  <!--  (blank: none)"))
        << t.capture();
    EXPECT_EQ(paneRow(t, 24), "Style://");
    // The box opens holding "//", so two backspaces empty it before the new style is typed.
    t.sendKeys({"BSpace", "BSpace"});
    t.sendText("#");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(
        waitForRow(t, 24, "FIGure as a comment in COMMENT.TXT and on the clipboard (5 lines)"))
        << t.capture();
    // The font draws six rows; the blank last row and trailing spaces are dropped, which leaves
    // five lines.
    EXPECT_EQ(readFile(dir / "COMMENT.TXT"),
              "#  _   _ _\n# | | | (_)\n# | |_| | |\n# |  _  | |\n# |_| |_|_|\n");
    EXPECT_EQ(t.tmux({"show-buffer"}).out, readFile(dir / "COMMENT.TXT"));

    // The style typed last comes back in the box.
    t.sendKeys({"M-k"});
    ASSERT_TRUE(waitForRow(t, 24, "Style:#")) << t.capture();
    t.sendKeys({"BSpace"});
    t.sendText("/*");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(
        waitForRow(t, 24, "FIGure as a comment in COMMENT.TXT and on the clipboard (7 lines)"))
        << t.capture();
    // The opener and closer take lines of their own, so 5 + 2 = 7.
    const std::string block =
        "/*\n *  _   _ _\n * | | | (_)\n * | |_| | |\n * |  _  | |\n * |_| |_|_|\n */\n";
    // Matching the whole file also shows that the second comment replaced the first.
    EXPECT_EQ(readFile(dir / "COMMENT.TXT"), block);
    EXPECT_EQ(t.tmux({"show-buffer"}).out, block);
}

} // namespace
