// Alt+K: FIGURE.TXT in a comment, into COMMENT.TXT and onto the clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "mainscreen/option_commands.hpp"
#include "pc/clipboard.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/command_fixture.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

const std::string kSlashes = "//  _     _\n// | |__ (_)\n// | '_ \\| |\n// |_| |_|_|\n";
const std::string kHashes = "#  _     _\n# | |__ (_)\n# | '_ \\| |\n# |_| |_|_|\n";

struct CommentFigureTest : mqltest::ClipboardTest {
    void SetUp() override {
        ClipboardTest::SetUp();
        mqltest::writeFile(home / "FIGURE.TXT", mqltest::kHiFigure);
    }
    // Alt+K on the main screen, then the keys given, until they run out.
    void pressAltK(const std::string& typed = "", const std::vector<int>& keys = {}) {
        mqltest::runKeys(s, keys::AltK, typed, keys);
    }
    std::string comment() { return mqltest::readFile(home / "COMMENT.TXT"); }
};

TEST_F(CommentFigureTest, PromptThenFileAndClipboard) {
    // The first time the box offers //, and Enter takes it.
    pressAltK("", {keys::Enter});
    EXPECT_EQ(comment(), kSlashes);
    EXPECT_EQ(headless().clipboardSequences, std::vector<std::string>{clipboardSequence(kSlashes)});
    EXPECT_EQ(mqltest::shownRow(24),
              "FIGure as a comment in COMMENT.TXT and on the clipboard (4 lines)");

    // The box on rows 23 and 24: a field of four.
    installHeadless();
    pressAltK("\b\b#");
    EXPECT_EQ(mqltest::shownRow(23), "Comment style: //  #  ;  --  REM  /*  <!--  (blank: none)");
    EXPECT_EQ(screenRowText(24).substr(0, 11), "Style:#    ");
    for (int col = 7; col <= 11; ++col)
        EXPECT_EQ(screenCell(24, col).bg, col <= 10 ? 7 : 1) << col;

    installHeadless();
    pressAltK("\b\b#", {keys::Enter});
    EXPECT_EQ(comment(), kHashes);
    // No scratch file is left beside it.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(home.path))
        if (e.path().filename().string().starts_with(".")) left.push_back(e.path());
    EXPECT_EQ(left, std::vector<std::string>{});

    // The style typed last is offered next time.
    installHeadless();
    pressAltK();
    EXPECT_EQ(screenRowText(24).substr(0, 11), "Style:#    ");
}

TEST_F(CommentFigureTest, EscapeWritesNothingAndKeepsTheStyle) {
    mqltest::writeFile(home / "COMMENT.TXT", "older\n");
    s.commentStyle = "REM";
    pressAltK("\b\b\b;", {keys::Escape});
    EXPECT_EQ(comment(), "older\n");
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(s.commentStyle, "REM");
    EXPECT_EQ(mqltest::shownRow(24), "Cancelled");
}

TEST_F(CommentFigureTest, UnknownStyleBeepsAndTheBoxStays) {
    pressAltK("\b\b*/", {keys::Enter});
    EXPECT_EQ(headless().bells, 1);
    EXPECT_EQ(screenRowText(24).substr(0, 11), "Style:*/   ");
    EXPECT_FALSE(mqltest::exists(home / "COMMENT.TXT"));
    EXPECT_TRUE(headless().clipboardSequences.empty());

    // Put right in the same box, it goes on.
    installHeadless();
    // The first Enter is refused with the one bell expected; two backspaces then empty the field
    // and "#" is taken by the second Enter.
    pressAltK("\b\b*/", {keys::Enter, keys::Backspace, keys::Backspace, '#', keys::Enter});
    EXPECT_EQ(headless().bells, 1);
    EXPECT_EQ(comment(), kHashes);
}

TEST_F(CommentFigureTest, NoFigureSaysSoAtOnce) {
    struct Case {
        const char* what;
        std::string name; // empty: none
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"no file", "", ""},
        {"empty file", "FIGURE.TXT", ""},
        {"blank rows alone", "figure.txt", "   \n    \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings go in each round, or the figure from SetUp or from the case before would
        // still be found. Removing a file that isn't there is no error.
        std::filesystem::remove(home / "FIGURE.TXT");
        std::filesystem::remove(home / "figure.txt");
        if (!c.name.empty()) mqltest::writeFile(home / c.name, c.bytes);
        installHeadless();
        // No key is scripted: a prompt box would run out of them.
        CommentFigure(s);
        EXPECT_EQ(s.statusMessage, "No FIGure to copy - press Alt+G first");
        EXPECT_EQ(screenRowText(23).find("Comment style"), std::string::npos);
        EXPECT_FALSE(mqltest::exists(home / "COMMENT.TXT"));
        EXPECT_TRUE(headless().clipboardSequences.empty());
    }
}

TEST_F(CommentFigureTest, ClipboardTurnedOffStillWritesTheFile) {
    s.noClipboard = true;
    pressAltK("", {keys::Enter});
    EXPECT_EQ(comment(), kSlashes);
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(mqltest::shownRow(24), "FIGure as a comment in COMMENT.TXT (4 lines)");
}

TEST_F(CommentFigureTest, TooLargeForTheClipboardIsWrittenAndSaidSo) {
    mqltest::writeFile(home / "FIGURE.TXT", std::string(100000, 'x') + "\n");
    pressAltK("", {keys::Enter});
    EXPECT_EQ(comment(), "// " + std::string(100000, 'x') + "\n");
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(mqltest::shownRow(23), "FIGure as a comment in COMMENT.TXT (1 lines)");
    EXPECT_EQ(mqltest::shownRow(24), "FIGure too large for the clipboard");
}

TEST_F(CommentFigureTest, GuardsNamedOnTheSecondRow) {
    // A row ends in a backslash: written, closed, and said so.
    mqltest::writeFile(home / "FIGURE.TXT", "a\\\nbc\n");
    pressAltK("", {keys::Enter});
    EXPECT_EQ(comment(), "// a\\ //\n// bc //\n");
    EXPECT_EQ(headless().clipboardSequences,
              std::vector<std::string>{clipboardSequence(comment())});
    EXPECT_EQ(mqltest::shownRow(23),
              "FIGure as a comment in COMMENT.TXT and on the clipboard (2 lines)");
    EXPECT_EQ(mqltest::shownRow(24), "Rows closed with // (a row ended in \\)");

    // Refused: the file and the clipboard keep what they had.
    mqltest::writeFile(home / "FIGURE.TXT", "a*/b\n");
    installHeadless();
    pressAltK("\b\b/*", {keys::Enter});
    EXPECT_EQ(comment(), "// a\\ //\n// bc //\n");
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(mqltest::shownRow(23), "Nothing written to COMMENT.TXT");
    EXPECT_EQ(mqltest::shownRow(24), "The FIGure holds */ - choose //");
    EXPECT_EQ(s.commentStyle, "/*");
}

TEST_F(CommentFigureTest, WhereCommentTxtStands) {
    // Another letter case is that file, written over rather than joined.
    mqltest::writeFile(home / "comment.txt", "old\n");
    pressAltK("", {keys::Enter});
    EXPECT_EQ(mqltest::readFile(home / "comment.txt"), kSlashes);
    EXPECT_FALSE(mqltest::exists(home / "COMMENT.TXT"));

    // Anything but a regular file is left as it is, and nothing is sent.
    std::filesystem::remove(home / "comment.txt");
    std::filesystem::create_directory(home / "COMMENT.TXT");
    installHeadless();
    pressAltK("", {keys::Enter});
    EXPECT_TRUE(std::filesystem::is_directory(home / "COMMENT.TXT"));
    EXPECT_TRUE(std::filesystem::is_empty(home / "COMMENT.TXT"));
    EXPECT_TRUE(headless().clipboardSequences.empty());
    EXPECT_EQ(mqltest::shownRow(24), "Could not write COMMENT.TXT");
}

} // namespace
