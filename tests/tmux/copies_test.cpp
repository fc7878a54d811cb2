// Several copies on one TEMP at once, each in a start directory of its own:
// each keeps its own workspace, text and fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/figlet_output.hpp"
#include "tmux/tmux_session.hpp"

namespace fs = std::filesystem;

namespace {

using mqltest::readFile;
using mqltest::writeFile;

// What a copy is told to make: Figure ends in FIGURE.TXT, Preview in PREV.TXT and FromFile in
// FILEFIG.TXT.
enum class Command { Figure, Preview, FromFile };

// One running program with its start directory. Members are destroyed in reverse order, so t goes
// before dir and the session ends while its directory object still exists.
struct Copy {
    mqltest::RunDirCopy dir;
    std::string font; // the installed font behind its one font ONE.FLF
    std::string text;
    Command command;
    std::unique_ptr<mqltest::TmuxSession> t;
};

const std::string kPreviewHeader = "                        Marqueelab v1.15 By Brackenmoorly\n"
                                   "                                  Preview File\n"
                                   "                               ------------------\n"
                                   " \n";

// Each copy's one font has the same capital name, copied into the workspace
// under the same number, but is another font.
void runTogether(std::vector<std::unique_ptr<Copy>>& copies) {
    // The shared directory belongs to the first copy, so copies must not be empty and that copy
    // has to live until the last check. The caller's vector sees to both.
    const std::string sharedTemp = copies[0]->dir / "tmp";
    for (auto& c : copies) {
        fs::create_directory(c->dir / "few");
        // Needs the FIGlet fonts installed at this path; copy_file throws if the font is missing.
        fs::copy_file("/usr/share/figlet/" + c->font + ".flf", c->dir / "few/ONE.FLF");
        writeFile(c->dir / "MARQLAB.INI", "fonts=few\nfiglet=figlet\ntexteditor=edit\n"
                                          "scrollview=yes\nautoprevview=no\nautofileview=no\n");
        // The same text that is typed below, so one expected FIGure serves all three commands.
        writeFile(c->dir / "words.txt", c->text + "\n");
        c->t = std::make_unique<mqltest::TmuxSession>(
            c->dir.path(), std::vector<std::string>{c->dir.program()},
            std::vector<std::string>{"TEMP=" + sharedTemp});
        // A failed ASSERT returns from this function, which is why it has to be void.
        ASSERT_TRUE(c->t->started);
    }
    // The slow steps are done here copy by copy, leaving each one key away from its work.
    for (auto& c : copies) {
        ASSERT_TRUE(c->t->waitFor("Welcome to Marqueelab!")) << c->t->capture();
        c->t->sendKeys({"M-t"});
        ASSERT_TRUE(c->t->waitFor("Type text and press ENTER.")) << c->t->capture();
        c->t->sendText(c->text);
        c->t->sendKeys({"Enter"});
        ASSERT_TRUE(c->t->waitFor(c->text)) << c->t->capture();
        // This command needs a file name first. Its Enter is held back and sent in the next loop,
        // together with the other copies' keys.
        if (c->command == Command::FromFile) {
            c->t->sendKeys({"M-u"});
            ASSERT_TRUE(c->t->waitFor("Enter File Name of Text File:")) << c->t->capture();
            c->t->sendText("words.txt");
        }
    }
    // As nearly at once as keys can be sent: every copy inside its one-second pause together.
    for (auto& c : copies) {
        switch (c->command) {
        case Command::Figure: c->t->sendKeys({"M-g"}); break;
        case Command::Preview: c->t->sendKeys({"M-q"}); break;
        case Command::FromFile: c->t->sendKeys({"Enter"}); break;
        }
    }
    for (auto& c : copies) {
        // The reference comes from running FIGlet directly on the installed font, outside the
        // shared directory. A copy that picked up another's font or text would differ from it:
        // Alpha in standard is not Bravo in small.
        const std::string figure = mqltest::figletOutput(
            {"-w", "80", "-f", "/usr/share/figlet/" + c->font}, c->text + "\n");
        switch (c->command) {
        case Command::Figure:
            ASSERT_TRUE(c->t->waitFor("FIGure saved as FIGURE.TXT in current directory."))
                << c->t->capture();
            EXPECT_EQ(readFile(c->dir / "FIGURE.TXT"), figure) << c->text;
            break;
        case Command::Preview:
            ASSERT_TRUE(c->t->waitFor("Preview file saved as PREV.TXT in current directory."))
                << c->t->capture();
            // With a single font the preview is the header, one name line and one FIGure. The name
            // comes from ONE.FLF, in lower case and without its extension.
            EXPECT_EQ(readFile(c->dir / "PREV.TXT"), kPreviewHeader + "Font: one\n" + figure)
                << c->text;
            break;
        case Command::FromFile:
            ASSERT_TRUE(c->t->waitFor("FIGure saved as FILEFIG.TXT in current directory."))
                << c->t->capture();
            EXPECT_EQ(readFile(c->dir / "FILEFIG.TXT"), figure) << c->text;
            break;
        }
    }
    // Copies quit only after all results are checked, so none tidies up while another is still
    // working. The shared directory can be tested for emptiness only once the last has exited.
    for (auto& c : copies) {
        c->t->sendKeys({"Escape"});
        ASSERT_TRUE(c->t->waitForExit()) << c->t->capture();
        EXPECT_EQ(c->t->exitStatus(), 0);
    }
    // Every copy removed its own workspace and nothing else is left.
    EXPECT_TRUE(fs::is_empty(sharedTemp));
}

// Leaves t empty; runTogether starts the session once the directory has its font, settings and
// text.
std::unique_ptr<Copy> copyOf(const char* font, const char* text, Command command) {
    auto c = std::make_unique<Copy>();
    c->font = font;
    c->text = text;
    c->command = command;
    return c;
}

} // namespace

TEST(Copies, TwoCopiesMakingFiguresAtOnce) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::vector<std::unique_ptr<Copy>> copies;
    // Font and text both differ between the copies, so a mix-up of either shows in the saved
    // FIGure.
    copies.push_back(copyOf("standard", "Alpha", Command::Figure));
    copies.push_back(copyOf("small", "Bravo", Command::Figure));
    runTogether(copies);
}

// One copy for each command, so every branch of the switches in runTogether is taken while the
// other commands are running.
TEST(Copies, ThreeCopiesMakingAFigureAPreviewAndAFileFigureAtOnce) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::vector<std::unique_ptr<Copy>> copies;
    copies.push_back(copyOf("standard", "Alpha", Command::Figure));
    copies.push_back(copyOf("small", "Bravo", Command::Preview));
    copies.push_back(copyOf("mini", "Charlie", Command::FromFile));
    runTogether(copies);
}
