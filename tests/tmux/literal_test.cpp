// Alt+L in the real binary, in a real terminal: tmux with set-clipboard on
// keeps what it sends as a buffer.
#include <gtest/gtest.h>

#include <string>

#include "tmux/screen_steps.hpp"
#include "tmux/tmux_session.hpp"

namespace {

using mqltest::paneRow;
using mqltest::readFile;
using mqltest::waitForRow;

TEST(LiteralFigure, TheFigureAsALiteralInTheFileAndOnTheClipboard) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(mqltest::welcomed(t));
    mqltest::keepClipboard(t);

    ASSERT_TRUE(mqltest::figureMade(t, "Hi"));

    t.sendKeys({"M-l"});
    ASSERT_TRUE(
        waitForRow(t, 23, "Language: c  python  js  go  rust  lua  sh  json  (blank: none)"))
        << t.capture();
    EXPECT_EQ(paneRow(t, 24), "Language:c");
    t.sendKeys({"BSpace"});
    t.sendText("go");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(
        waitForRow(t, 24, "FIGure as go code in LITERAL.TXT and on the clipboard (7 lines)"))
        << t.capture();
    const std::string go =
        "var banner = `\n _   _ _\n| | | (_)\n| |_| | |\n|  _  | |\n|_| |_|_|\n`[1:]\n";
    EXPECT_EQ(readFile(dir / "LITERAL.TXT"), go);
    EXPECT_EQ(t.tmux({"show-buffer"}).out, go);

    // The language typed last comes back in the box; Escape leaves all as it was.
    t.sendKeys({"M-l"});
    ASSERT_TRUE(waitForRow(t, 24, "Language:go")) << t.capture();
    t.sendKeys({"BSpace", "BSpace"});
    t.sendText("sh");
    t.sendKeys({"Escape"});
    ASSERT_TRUE(waitForRow(t, 24, "Cancelled")) << t.capture();
    EXPECT_EQ(readFile(dir / "LITERAL.TXT"), go);
    EXPECT_EQ(t.tmux({"show-buffer"}).out, go);
}

} // namespace
