// A bracketed paste far longer than the text line, in a real terminal: the
// line takes what fits, the rest goes at once, and the program answers.
// Pasted text that holds the end marker goes on as text, never as keys.
#include <gtest/gtest.h>

#include <string>

#include "support/figlet_output.hpp"
#include "tmux/tmux_session.hpp"

TEST(Paste, ALongPasteFillsTheLineAndTheRestIsDropped) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    dir.addSettings("autoprevview=no\nautofileview=no\n");
    std::string text = "The start, once: ";
    for (int i = 0; text.size() < 2'000'000; ++i)
        text += static_cast<char>('a' + i % 26);
    // The bytes a terminal sends for a paste when it brackets them.
    mqltest::writeFile(dir / "paste.txt", "\x1b[200~" + text + "\x1b[201~");
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
    ASSERT_EQ(t.tmux({"load-buffer", "-b", "p", dir / "paste.txt"}).status, 0);
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER.")) << t.capture();
    ASSERT_EQ(t.tmux({"paste-buffer", "-b", "p", "-t", t.target}).status, 0);
    // Typed after the paste: taken as a key, not lost with the paste's rest.
    // A key close behind the paste's end is still the paste (and dropped),
    // and keys waiting behind 2 MB of paste on a loaded machine may reach
    // the program long after and all at once, so Home (harmless to repeat)
    // goes again until the line shows its start.
    const std::string start = "\nThe start, once: abc";
    bool taken = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    while (!taken && std::chrono::steady_clock::now() < until) {
        t.sendKeys({"Home"});
        taken = t.waitFor(start, std::chrono::seconds(5));
    }
    ASSERT_TRUE(taken) << t.capture();
    t.sendKeys({"Enter", "M-g"});
    ASSERT_TRUE(
        t.waitFor("FIGure saved as FIGURE.TXT in current directory.", std::chrono::seconds(60)))
        << t.capture();
    EXPECT_EQ(mqltest::readFile(dir / "FIGURE.TXT"),
              mqltest::figletOutput({"-w", "80", "-f", "fonts/standard"},
                                    text.substr(0, 128) + "\n", dir.path()));
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
}

// A paste of two lines fills two text lines, the second from its start.
TEST(Paste, ALineBreakGoesOnOnTheNextTextLine) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    mqltest::writeFile(dir / "paste.txt", "\x1b[200~Pasted text\nSecond line\x1b[201~");
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
    ASSERT_EQ(t.tmux({"load-buffer", "-b", "p", dir / "paste.txt"}).status, 0);
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER.")) << t.capture();
    t.sendText("Hi");
    ASSERT_EQ(t.tmux({"paste-buffer", "-b", "p", "-t", t.target}).status, 0);
    ASSERT_TRUE(t.waitFor("Second line")) << t.capture();
    // An Enter close behind the paste's end is still the paste (a line break
    // onto the empty third line), so Enter goes again until the box closes.
    bool closed = false;
    for (int i = 0; i < 10 && !closed; ++i) {
        t.sendKeys({"Enter"});
        closed = mqltest::TmuxSession::waitUntil(
            [&] { return t.capture().find("Type text and press ENTER.") == std::string::npos; },
            std::chrono::seconds(2));
    }
    ASSERT_TRUE(closed) << t.capture();
    ASSERT_TRUE(t.waitFor("HiPasted text\nSecond line\n")) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
}

TEST(Paste, AnEndMarkerInsidePastedTextPressesNoKey) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    mqltest::writeFile(dir / "VICTIM", "kept\n");
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!")) << t.capture();
    // tmux passes the marker through: the paste ends there only for a
    // program that believes the first marker.
    mqltest::writeFile(dir / "paste.txt", "\x1b[200~x\x1b[201~\x1b"
                                          "eVICTIM\r\x03\x1a\x1b[201~");
    ASSERT_EQ(t.tmux({"load-buffer", "-b", "p", dir / "paste.txt"}).status, 0);
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER.")) << t.capture();
    ASSERT_EQ(t.tmux({"paste-buffer", "-b", "p", "-t", t.target}).status, 0);
    ASSERT_TRUE(t.waitFor("xeVICTIM")) << t.capture();
    EXPECT_EQ(mqltest::readFile(dir / "VICTIM"), "kept\n");
    EXPECT_FALSE(t.exited());
}
