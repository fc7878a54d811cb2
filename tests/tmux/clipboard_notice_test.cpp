// The missing-character notice and Alt+C in the real binary, in a real
// terminal: tmux with set-clipboard on keeps what Alt+C sends as a buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tmux/screen_steps.hpp"
#include "tmux/tmux_session.hpp"

namespace {

using mqltest::paneRow;
using mqltest::readFile;
using mqltest::waitForRow;
using mqltest::writeFile;

// Drives the program with keys sent through tmux and compares the pane, the files it writes and
// the tmux buffer with what the font and Alt+C should give. Both tests start in their own copy of
// the run directory, and a figure must have been made before Alt+C has anything to send. The skip
// sits in SetUp, so without tmux the test bodies do not run.
struct ClipboardNotice : ::testing::Test {
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(ClipboardNotice, MissingCharactersThenTheFigureToTheClipboard) {
    mqltest::RunDirCopy dir;
    writeFile(dir / "MARQLAB.INI", "fonts=fonts\nfiglet=figlet.exe\ntexteditor=edit\n"
                                   "scrollview=yes\nautoprevview=yes\nautofileview=no\n");
    // The literal is split after \xF1 because a hex escape takes in every hex digit that follows,
    // and the first letter of "ata" is one.
    writeFile(dir / "story.txt", "caf\xE9 pi\xF1"
                                 "ata\n"); // ISO 8859-1, as FIGlet reads it
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(mqltest::welcomed(t));

    // banner, the first font under b, has no accented letters.
    t.sendKeys({"M-f"});
    t.sendText("b");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("Font:  banner,")) << t.capture();
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendText("pi\u00F1ata");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(waitForRow(t, 4, "pi\u00F1ata")) << t.capture();
    t.sendKeys({"M-g"});
    ASSERT_TRUE(waitForRow(t, 24, "Not in this font: \u00F1")) << t.capture();
    EXPECT_EQ(paneRow(t, 23), "FIGure saved as FIGURE.TXT in current directory.");

    t.sendKeys({"M-u"});
    ASSERT_TRUE(t.waitFor("Enter File Name of Text File:"));
    t.sendText("story.txt");
    t.sendKeys({"Enter"});
    // The file holds single bytes, while the screen shows the same letters in UTF-8. Missing
    // characters are listed in text order: é from the first word, then ñ from the second.
    ASSERT_TRUE(waitForRow(t, 24, "Not in this font: \u00E9\u00F1")) << t.capture();
    EXPECT_EQ(paneRow(t, 23), "FIGure saved as FILEFIG.TXT in current directory.");

    // Cuts the capture just after its 22nd newline, which leaves out rows 23 and 24, where
    // messages change.
    auto aboveStatus = [&] {
        std::string text = t.capture();
        size_t end = 0;
        for (int i = 0; i < 22; ++i)
            end = text.find('\n', end) + 1;
        return text.substr(0, end);
    };
    const std::string before = aboveStatus();
    mqltest::keepClipboard(t);
    t.sendKeys({"M-c"});
    // Alt+C is expected to send the figure of the typed text, although Alt+U made FILEFIG.TXT
    // after it.
    const std::string figure = readFile(dir / "FIGURE.TXT");
    const auto lines = std::count(figure.begin(), figure.end(), '\n');
    ASSERT_TRUE(
        waitForRow(t, 24, "FIGure sent to the clipboard (" + std::to_string(lines) + " lines)"))
        << t.capture();
    EXPECT_EQ(t.tmux({"show-buffer"}).out, figure);
    // The sequence leaves no trace on the screen.
    EXPECT_EQ(aboveStatus(), before);
}

TEST_F(ClipboardNotice, NoFigureYet) {
    mqltest::RunDirCopy dir;
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(mqltest::welcomed(t));
    // Needed even though nothing should arrive: otherwise an empty buffer could also mean that
    // tmux had ignored what was sent.
    mqltest::keepClipboard(t);
    t.sendKeys({"M-c"});
    ASSERT_TRUE(t.waitFor("No FIGure to copy - press Alt+G first")) << t.capture();
    EXPECT_NE(t.tmux({"show-buffer"}).status, 0); // nothing was sent
}

} // namespace
