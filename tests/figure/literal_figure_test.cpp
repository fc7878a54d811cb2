// Alt+L: FIGURE.TXT as a string literal, into LITERAL.TXT and onto the clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "figure/figure_literal.hpp"
#include "pc/clipboard.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/command_fixture.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

const std::string kC = "const char banner[] =\n"
                       "    \" _     _\\n\"\n"
                       "    \"| |__ (_)\\n\"\n"
                       "    \"| '_ \\\\| |\\n\"\n"
                       "    \"|_| |_|_|\\n\";\n";
const std::string kJson =
    "[\n  \" _     _\",\n  \"| |__ (_)\",\n  \"| '_ \\\\| |\",\n  \"|_| |_|_|\"\n]\n";

struct LiteralFigureTest : mqltest::ClipboardTest {
    void SetUp() override {
        ClipboardTest::SetUp();
        mqltest::writeFile(home / "FIGURE.TXT", mqltest::kHiFigure);
    }
    // Alt+L on the main screen, then the keys given, until they run out.
    void pressAltL(const std::string& typed = "", const std::vector<int>& keys = {}) {
        installHeadless();
        mqltest::runKeys(s, keys::AltL, typed, keys);
    }
    std::string literal() { return mqltest::readFile(home / "LITERAL.TXT"); }
};

TEST_F(LiteralFigureTest, PromptThenFileAndClipboard) {
    // The box on rows 23 and 24; the first time it offers c.
    pressAltL();
    EXPECT_EQ(mqltest::shownRow(23),
              "Language: c  python  js  go  rust  lua  sh  json  (blank: none)");
    EXPECT_EQ(screenRowText(24).substr(0, 16), "Language:c      ");
    for (int col = 10; col <= 16; ++col)
        EXPECT_EQ(screenCell(24, col).bg, col <= 15 ? 7 : 1) << col;

    pressAltL("", {keys::Enter});
    EXPECT_EQ(literal(), kC);
    EXPECT_EQ(headless().clipboardSequences, std::vector<std::string>{clipboardSequence(kC)});
    EXPECT_EQ(mqltest::shownRow(24),
              "FIGure as c code in LITERAL.TXT and on the clipboard (5 lines)");

    pressAltL("\bJSON", {keys::Enter});
    EXPECT_EQ(literal(), kJson);
    EXPECT_EQ(mqltest::shownRow(24),
              "FIGure as json code in LITERAL.TXT and on the clipboard (6 lines)");
    // No scratch file is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(home.path))
        EXPECT_FALSE(e.path().filename().string().starts_with(".mql")) << e.path();

    // The language typed last is offered next time.
    pressAltL();
    EXPECT_EQ(screenRowText(24).substr(0, 16), "Language:json   ");

    // Blank: the trimmed rows alone.
    pressAltL("\b\b\b\b", {keys::Enter});
    EXPECT_EQ(literal(), " _     _\n| |__ (_)\n| '_ \\| |\n|_| |_|_|\n");
    EXPECT_EQ(mqltest::shownRow(24),
              "FIGure as plain rows in LITERAL.TXT and on the clipboard (4 lines)");
}

TEST_F(LiteralFigureTest, UnknownBeepsAndKeepsTheBoxEscapeWritesNothing) {
    mqltest::writeFile(home / "LITERAL.TXT", "older\n");
    pressAltL("\bc++", {keys::Enter});
    EXPECT_EQ(headless().bells, 1);
    EXPECT_EQ(screenRowText(24).substr(0, 16), "Language:c++    ");
    EXPECT_EQ(literal(), "older\n");

    // Put right in the same box, it goes on.
    pressAltL("\bpy", {keys::Enter, keys::Backspace, keys::Backspace, 'l', 'u', 'a', keys::Enter});
    EXPECT_EQ(headless().bells, 1);
    EXPECT_EQ(literal().substr(0, 20), "local banner = [[\n _");

    pressAltL("\b\b\bgo", {keys::Escape});
    EXPECT_EQ(literal().substr(0, 20), "local banner = [[\n _");
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(s.literalLanguage, "lua");
    EXPECT_EQ(mqltest::shownRow(24), "Cancelled");
}

TEST_F(LiteralFigureTest, NoFigureSaysSoAtOnce) {
    for (const std::string bytes : {"", "   \n \n"}) {
        mqltest::writeFile(home / "FIGURE.TXT", bytes);
        installHeadless();
        // No key is scripted: a prompt box would run out of them.
        LiteralFigure(s);
        EXPECT_EQ(s.statusMessage, "No FIGure to copy - press Alt+G first");
        EXPECT_FALSE(mqltest::exists(home / "LITERAL.TXT"));
    }
}

TEST_F(LiteralFigureTest, ClipboardOffOrTooLarge) {
    s.noClipboard = true;
    pressAltL("", {keys::Enter});
    EXPECT_EQ(literal(), kC);
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(mqltest::shownRow(24), "FIGure as c code in LITERAL.TXT (5 lines)");

    s.noClipboard = false;
    mqltest::writeFile(home / "FIGURE.TXT", std::string(100000, 'x') + "\n");
    pressAltL("", {keys::Enter});
    EXPECT_EQ(literal().size(), 100000u + 32);
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(mqltest::shownRow(23), "FIGure as c code in LITERAL.TXT (2 lines)");
    EXPECT_EQ(mqltest::shownRow(24), "FIGure too large for the clipboard");

    // Anything but a regular file at the name is left as it is.
    std::filesystem::remove(home / "LITERAL.TXT");
    std::filesystem::create_directory(home / "LITERAL.TXT");
    pressAltL("", {keys::Enter});
    EXPECT_TRUE(std::filesystem::is_empty(home / "LITERAL.TXT"));
    EXPECT_EQ(mqltest::shownRow(24), "Could not write LITERAL.TXT");
}

} // namespace
