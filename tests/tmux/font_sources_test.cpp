// Fonts from everywhere FIGlet can read them, in the ready-to-run directory:
// TOIlet fonts listed among the FIGlet ones and rendered as FIGlet renders
// them, and text in UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/figlet_output.hpp"
#include "tmux/screen_steps.hpp"
#include "tmux/tmux_session.hpp"

namespace {

using mqltest::paneRow;
using mqltest::readFile;

struct FontSources : ::testing::Test {
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
        if (!std::filesystem::exists("/usr/share/figlet/future.tlf"))
            GTEST_SKIP() << "toilet-fonts is not installed";
    }
};

} // namespace

TEST_F(FontSources, ATlfFontIsChosenAndRendered) {
    mqltest::RunDirCopy dir;
    // A run directory made before these settings keeps its own MARQLAB.INI.
    const std::string ini = readFile(dir / "MARQLAB.INI");
    if (ini.find("tlffonts=yes") == std::string::npos || ini.find("utf8=yes") == std::string::npos)
        mqltest::writeFile(dir / "MARQLAB.INI", ini + "tlffonts=yes\nutf8=yes\n");
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(mqltest::welcomed(t));
    // No word about utf8.flc: FIGlet has it.
    EXPECT_EQ(t.capture().find("utf8.flc"), std::string::npos);

    // emboss and emboss2 (TOIlet) in name order among the FIGlet fonts.
    t.sendKeys({"M-f"});
    ASSERT_TRUE(t.waitFor("\u2193")) << t.capture();
    t.sendText("e");
    ASSERT_TRUE(mqltest::TmuxSession::waitUntil(
        [&] { return paneRow(t, 1).substr(6, 8) == " emboss "; }, std::chrono::seconds(10)))
        << t.capture();
    EXPECT_EQ(paneRow(t, 2).substr(6, 9), " emboss2 ");
    t.sendText("f");
    ASSERT_TRUE(mqltest::TmuxSession::waitUntil(
        [&] { return paneRow(t, 1).substr(6, 8) == " future "; }, std::chrono::seconds(10)))
        << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("Font:  future,")) << t.capture();

    ASSERT_TRUE(mqltest::figureMade(t, "Hi"));
    // No future.flf stands beside it: FIGlet opens the .tlf.
    ASSERT_FALSE(std::filesystem::exists(dir / "fonts/future.flf"));
    EXPECT_EQ(readFile(dir / "FIGURE.TXT"),
              mqltest::figletOutput({"-w", "80", "-f", dir / "fonts/future"}, "Hi\n", dir.path()));
    EXPECT_EQ(t.capture().find("Not in this font"), std::string::npos) << t.capture();
    // The window shows the FIGure one column a character (UTF-8 from FIGlet),
    // with '?' where the screen's code page has no such character.
    std::stringstream figure(readFile(dir / "FIGURE.TXT"));
    std::string first;
    std::getline(figure, first);
    auto characters = [](const std::string& text) {
        size_t n = 0;
        for (unsigned char c : text)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    const std::string shown = paneRow(t, 9);
    first = mqltest::rtrim(first);
    EXPECT_EQ(characters(shown), characters(first)) << t.capture();

    // Typed Greek reaches FIGlet as UTF-8, and the font's gaps are named.
    t.sendKeys({"M-f"});
    ASSERT_TRUE(t.waitFor("\u2193")) << t.capture();
    t.sendText("s");
    // standard follows the small ones: Down until it is on the first row.
    for (int i = 0; i < 40 && paneRow(t, 1).find(" standard ") == std::string::npos; ++i) {
        const std::string before = paneRow(t, 1);
        t.sendKeys({"Down"});
        mqltest::TmuxSession::waitUntil([&] { return paneRow(t, 1) != before; },
                                        std::chrono::seconds(10));
    }
    ASSERT_NE(paneRow(t, 1).find(" standard "), std::string::npos) << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("Font:  standard,")) << t.capture();
    t.sendKeys({"M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendKeys({"BSpace", "BSpace"});
    t.sendText("x\u03B1\u03A3");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(mqltest::waitForRow(t, 4, "x\u03B1\u03A3")) << t.capture();
    t.sendKeys({"M-g"});
    ASSERT_TRUE(t.waitFor("Not in this font: \u03B1\u03A3")) << t.capture();
    EXPECT_EQ(readFile(dir / "FIGURE.TXT"),
              mqltest::figletOutput(
                  {"-C", "/usr/share/figlet/utf8.flc", "-w", "80", "-f", dir / "fonts/standard"},
                  "x\u03B1\u03A3\n", dir.path()));
    t.sendKeys({"Escape"});
    EXPECT_TRUE(t.waitForExit()) << t.capture();
}
