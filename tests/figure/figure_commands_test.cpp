// Alt+G, Alt+U and Alt+Q against the real FIGlet, in a temporary home.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "figure/figure_commands.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"
#include "startup/startup.hpp"
#include "support/figlet_output.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"
#include "support/zip_bomb.hpp"

namespace {

namespace k = mql::pc::keys;
using mql::StatusMessage;
using mqltest::exists;
using mqltest::figletOutput;
using mqltest::readFile;
using mqltest::writeFile;

// The 80x25 teletype screen after typing `text` onto a cleared screen:
// long lines wrap at column 80, a full row is followed by an empty one, and
// output taller than the screen scrolls it.
std::vector<std::string> typedScreen(const std::string& text) {
    std::vector<std::string> rows;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            rows.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
        // A row closes as soon as its 80th byte lands. A line of exactly 80 characters therefore
        // gives the full row, and its newline then pushes the empty one.
        if (cur.size() == 80) {
            rows.push_back(cur);
            cur.clear();
        }
    }
    rows.push_back(cur); // the cursor's row
    // The cursor's row counts too: 25 lines that each end in a newline make 26 rows, so skip is 1
    // and the first line is gone.
    size_t skip = rows.size() > 25 ? rows.size() - 25 : 0;
    std::vector<std::string> screen(rows.begin() + static_cast<long>(skip), rows.end());
    // Short output is padded to 25 rows of 80 blanks, so callers can index and cut without
    // checking sizes. Widths are bytes, so the model holds for ASCII figures.
    screen.resize(25);
    for (auto& r : screen)
        r.resize(80, ' ');
    return screen;
}

// The read-back expected in s.capturedLines: the top 15 screen rows, cut to the first 79 of 80
// columns and still padded with blanks. Scrolling has already been applied, so for tall output
// these are not the figure's first lines.
std::vector<std::string> capturedFrom(const std::string& text) {
    auto screen = typedScreen(text);
    std::vector<std::string> out;
    for (int i = 0; i < 15; ++i)
        out.push_back(screen[static_cast<size_t>(i)].substr(0, 79));
    return out;
}

// A string of blanks becomes empty, which lets tests compare an unused screen row with "".
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Rows count from 1. Tests for which trailing blanks matter read screenRowText directly, since
// this drops them.
std::string row(int r) {
    return rtrim(mql::pc::screenRowText(r));
}

// home has to stay declared before s: members are built in declaration order, and s is started
// from the finished home. Destruction runs the other way round, so the state goes before its
// directory does.
struct FigureTest : ::testing::Test {
    mqltest::Home home;
    mql::AppState s = mqltest::startedState(home);
    void SetUp() override {
        mql::pc::installHeadless();
        // ProcessFigure puts its success text behind whatever the message already holds, so a
        // message left from the start would show up in the expected texts.
        s.statusMessage.clear();
    }
    // workspaceDir ends in a slash, so the name is simply appended. It is read anew at each call
    // and so follows the state when a command moves to another workspace.
    std::string ws(const std::string& name) const { return s.workspaceDir + name; }
    std::string fake(const std::string& name, const std::string& body) {
        return mqltest::fakeProgram(home.path, name, body);
    }
    // An executable file of exactly these bytes.
    std::string raw(const std::string& name, const std::string& bytes) {
        // The mode is changed after writing, so that a file which fails to start does so because
        // of its bytes and not for want of the execute bit.
        writeFile(home / name, bytes);
        chmod((home / name).c_str(), 0755);
        return home / name;
    }
};

// --- Process FIGure (Alt+G) ---

TEST_F(FigureTest, NoTextBeepsAndTouchesNothing) {
    // No text line is set here, so the command has to stop before it creates its process file or
    // touches FIGURE.TXT.
    mql::ProcessFigure(s);
    EXPECT_EQ(mql::pc::headless().bells, 1);
    EXPECT_EQ(s.statusMessage,
              (StatusMessage{"No text entered!",
                             "Press Alt+T to enter some text on at least one line."}));
    EXPECT_FALSE(exists(home / "FIGURE.TXT"));
    EXPECT_FALSE(exists(ws("mqltext.txt")));
}

// The expected file comes from running FIGlet directly with the options the settings should
// produce: justification 0 adds none, 1 adds -r and 2 adds -c, and the custom parameters follow
// the font.
TEST_F(FigureTest, FigureIsWhatFigletPrints) {
    struct Case {
        int justification;
        double width;
        std::string custom;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {0, 80, "", {"-w", "80", "-f", "fonts/standard"}},
        {1, 60, "", {"-r", "-w", "60", "-f", "fonts/standard"}},
        {2, 70, "-k", {"-c", "-w", "70", "-f", "fonts/standard", "-k"}},
    };
    // The gap between the two texts stays as an empty line while the trailing empty line is
    // dropped, giving "Hi\n\nthere\n".
    s.textLines = {"Hi", "", "there", ""};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.justification);
        s.justification = c.justification;
        s.outputWidth = c.width;
        s.customParameters = c.custom;
        // Text already pending must survive: the success report is appended to it without a
        // separator.
        s.statusMessage = "Viewer Quick-Reset";
        s.figureChanged = false;
        // A marker that any read-back from the screen would overwrite.
        s.capturedLines[0] = "kept";
        mql::ProcessFigure(s);
        EXPECT_EQ(readFile(home / "FIGURE.TXT"), figletOutput(c.args, "Hi\n\nthere\n"));
        EXPECT_EQ(s.statusMessage,
                  "Viewer Quick-ResetFIGure saved as FIGURE.TXT in current directory.");
        EXPECT_TRUE(s.figureChanged);
        EXPECT_EQ(s.capturedLines[0], "kept"); // scrollView on: no read-back
        // A successful run removes both working files. A failed one keeps mqlproc.txt, as the
        // failure tests below check.
        EXPECT_FALSE(exists(ws("mqltext.txt")));
        EXPECT_FALSE(exists(ws("mqlproc.txt")));
        EXPECT_EQ(mql::pc::screen().palette[7], 7);
    }
}

TEST_F(FigureTest, ProcessFileKeepsGapsDropsTrailingEmptiesInLatin1) {
    // The script ignores its arguments and copies its input, so FIGURE.TXT shows the exact bytes
    // of the process file. The two UTF-8 bytes of the accented letter come out as the single byte
    // E9, and the empty second line stays because the blanks after it count as text.
    s.figletProgram = fake("catfig", "cat");
    s.textLines = {"caf\u00E9", "", "   ", ""}; // a line of blanks is text
    mql::ProcessFigure(s);
    EXPECT_EQ(readFile(home / "FIGURE.TXT"), "caf\xE9\n\n   \n");
}

TEST_F(FigureTest, SummaryScreen) {
    // A FIGlet that fails quietly leaves the summary on the screen.
    s.figletProgram = fake("failfig", "exit 1");
    struct Case {
        std::array<std::string, 4> lines;
        std::string textRow;
    };
    // Sixty characters are the most the summary shows whole. At 61 the text is cut to 60 and gets
    // "...", and so does a short top line when a later line holds text: "ab" with "z" on line four
    // shows as "ab...".
    const std::string sixty(60, 'x');
    const std::vector<Case> cases = {
        {{sixty, "", "", ""}, "Text:    " + sixty},
        {{sixty + "y", "", "", ""}, "Text:    " + sixty + "..."},
        {{"ab", "", "", "z"}, "Text:    ab..."},
        {{"", "", "only three", ""}, "Text:    ..."},
    };
    s.justification = 2;
    s.outputWidth = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textRow);
        s.textLines = c.lines;
        mql::ProcessFigure(s);
        EXPECT_EQ(row(1), "Generating Process File...");
        EXPECT_EQ(row(2), "Processing FIGure...");
        EXPECT_EQ(row(3), c.textRow);
        // Numbers appear in their signed form, a blank for the missing minus sign in front and one
        // behind. row() would trim the blanks at the end, so the raw row is compared.
        EXPECT_EQ(mql::pc::screenRowText(4).substr(0, 13), "Justify:  2  ");
        EXPECT_EQ(mql::pc::screenRowText(5).substr(0, 14), "Width:    40  ");
        EXPECT_EQ(row(6), "Font:    standard");
        EXPECT_EQ(s.statusMessage, "Could not process FIGure - an error occured");
    }
}

TEST_F(FigureTest, FailedRunsAreReportedAndKeepTheWorkingFiles) {
    struct Case {
        std::string program;
        std::string font;
        StatusMessage message;
    };
    const std::string base = "Could not process FIGure - an error occured";
    // The kernel takes the interpreter's name up to the line end, carriage return included, so
    // crlffig fails with "No such file or directory" although the script itself is there. The ELF
    // stub has the right magic and nothing to load. Its length of 10 is given because the bytes
    // contain zeros, and the literal is split so that the E is not read as part of the hex escape.
    const std::vector<Case> cases = {
        {fake("errfig", "echo 'figlet: unknown option -- z' >&2; exit 1"),
         "fonts/standard",
         {base, "figlet: unknown option -- z"}},
        {"nosuchfiglet", "fonts/standard", {base, "Cannot start nosuchfiglet: not found"}},
        // Found, but the system cannot start it: a failed run, not the end of the program.
        {raw("crlffig", "#!/bin/sh\r\necho x\r\n"),
         "fonts/standard",
         {base, "Cannot start " + home / "crlffig" + ": No such file or directory"}},
        {raw("elffig", std::string("\x7f"
                                   "ELF\x02\x01\x01\0\0\0",
                                   10)),
         "fonts/standard",
         {base, "Cannot start " + home / "elffig" + ": Exec format error"}},
        {fake("hangfig", "sleep 30"),
         "fonts/standard",
         {base, home / "hangfig" + " was stopped before it finished"}},
        {"figlet",
         "fonts/nosuchfont",
         {base, "figlet: fonts/nosuchfont: Unable to open font file"}},
    };
    s.textLines = {"Hi", "", "", ""};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.font);
        // Escape after the line that says it stops the run; only a run that
        // does not finish waits for it.
        mql::pc::installHeadless();
        // The idle entry goes first so that the pause uses it up and Escape is still queued when
        // hangfig runs. Programs that end by themselves leave keys over, and the next
        // installHeadless discards them.
        mql::pc::scriptIdle(); // the summary's pause
        mql::pc::scriptKey(k::Escape);
        s.figletProgram = c.program;
        // The path handed to -f is replaced directly in the selected entry; the catalogue itself
        // keeps its size and order.
        s.fonts.entries[static_cast<size_t>(s.fontIndex)].fontPath = c.font;
        s.statusMessage = "pending";
        mql::ProcessFigure(s);
        EXPECT_EQ(s.statusMessage, c.message);
        // Whatever the reason for the failure, even a program that never started, FIGlet's input
        // stays in the workspace.
        EXPECT_TRUE(exists(ws("mqlproc.txt")));
    }
}

// FIGlet's input that cannot be had (here a directory stands at its name)
// is reported and FIGlet is not run: the previous results stay.
TEST_F(FigureTest, AnInputThatCannotBeReadIsReportedAndKeepsThePreviousFigure) {
    writeFile(home / "FIGURE.TXT", "old figure\n");
    writeFile(home / "FILEFIG.TXT", "old file figure\n");
    writeFile(home / "PREV.TXT", "old preview\n");
    writeFile(home / "words.txt", "Hi\n");
    s.textLines = {"Hi", "", "", ""};
    s.textFileName = "words.txt";
    const StatusMessage failed{"Could not process FIGure - an error occured",
                               "Could not read " + ws("mqlproc.txt")};
    // Removing comes first because a directory cannot be created over a regular file; with nothing
    // at that name the call does no harm. The directory then keeps the name from being used for
    // FIGlet's input.
    std::filesystem::remove(ws("mqlproc.txt"));
    std::filesystem::create_directory(ws("mqlproc.txt"));
    mql::pc::installHeadless();
    mql::ProcessFigure(s);
    EXPECT_EQ(s.statusMessage, failed);
    mql::pc::installHeadless();
    // FigureFromFile prompts before it does anything else and offers textFileName, so one Enter
    // accepts words.txt.
    mql::pc::scriptKey(k::Enter); // the file name as offered
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage, failed);
    EXPECT_EQ(readFile(home / "FIGURE.TXT"), "old figure\n");
    EXPECT_EQ(readFile(home / "FILEFIG.TXT"), "old file figure\n");
}

TEST_F(FigureTest, AScriptWithoutInterpreterLineRunsWithTheShell) {
    // The system refuses to execute a plain text file without "#!", just as it refuses the ELF
    // stub above. This one must be handed to the shell instead, where cat copies the input and so
    // yields "Hi\n".
    s.figletProgram = raw("shfig", "cat\n");
    s.textLines = {"Hi", "", "", ""};
    mql::ProcessFigure(s);
    EXPECT_EQ(s.statusMessage, "FIGure saved as FIGURE.TXT in current directory.");
    EXPECT_EQ(readFile(home / "FIGURE.TXT"), "Hi\n");
}

TEST_F(FigureTest, ReadBackHoldsWhatTheScreenShows) {
    struct Case {
        std::string name;
        std::array<std::string, 4> lines;
        double width;
    };
    // The three cases exercise the three parts of typedScreen: padding short output, wrapping
    // lines beyond column 80, and scrolling.
    const std::vector<Case> cases = {
        {"short", {"Hi", "", "", ""}, 80},
        {"wider than the screen", {"Marqueelab wide", "", "", ""}, 200},
        {"taller than the screen", {"one", "two", "three", "four five six seven"}, 80},
    };
    // With scrollView off, ProcessFigure types the figure on the screen and reads it back into
    // capturedLines.
    s.scrollView = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.textLines = c.lines;
        s.outputWidth = c.width;
        mql::ProcessFigure(s);
        // Leaving out empty lines matches the process file only because the empty lines in this
        // table are all trailing. A case with a gap would need its empty line kept.
        std::string input;
        for (auto& l : c.lines)
            if (!l.empty()) input += l + "\n";
        auto expected = capturedFrom(
            figletOutput({"-w", mql::plainNumber(c.width), "-f", "fonts/standard"}, input));
        for (size_t i = 0; i < 15; ++i) {
            // Captured rows keep their padding: they are 79 bytes long even where the screen is
            // blank.
            EXPECT_EQ(s.capturedLines[i].size(), 79u);
            EXPECT_EQ(s.capturedLines[i], expected[i]) << "row " << i + 1;
        }
        EXPECT_EQ(mql::pc::screen().palette[7], 7);
        // The captured text has to be taken before the screen is wiped, so both are checked: full
        // capturedLines and an empty first row.
        EXPECT_EQ(row(1), ""); // cleared after the read-back
    }
}

// A TOIlet font's FIGure typed back: with Unicode text each character in its
// column as FIGlet wrote it; without, one cell a byte as always.
TEST_F(FigureTest, ReadBackOfAToiletFigure) {
    s.scrollView = false;
    s.textLines = {"Hi", "", "", ""};
    s.fonts.entries[static_cast<size_t>(s.fontIndex)].fontPath = "fonts/future";
    const std::string figure = figletOutput({"-w", "80", "-f", "fonts/future"}, "Hi\n");
    // Guards the test itself. Without a character of several bytes in the figure, both text modes
    // would give the same screen and the comparisons below would prove nothing.
    ASSERT_NE(figure.find("\u2501"), std::string::npos);
    std::vector<std::string> rows;
    // Each pass takes one line and steps over its newline, so the figure must end in a newline, as
    // FIGlet's output does.
    for (size_t at = 0; at < figure.size();) {
        const size_t end = figure.find('\n', at);
        rows.push_back(figure.substr(at, end - at));
        at = end + 1;
    }
    mql::pc::setUnicodeText(true);
    mql::ProcessFigure(s);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rtrim(s.capturedLines[i]), rtrim(rows[i])) << "row " << i + 1;
    // Now every byte takes a cell of its own. U+2501 is the bytes E2 94 81 and fills three cells
    // with the code page 437 characters for them, which is why the expected row goes through
    // cp437ToUtf8.
    mql::pc::setUnicodeText(false);
    mql::ProcessFigure(s);
    EXPECT_EQ(rtrim(s.capturedLines[1]), rtrim(mql::pc::cp437ToUtf8(rows[1])));
}

// --- FIGure from a text file (Alt+U) ---

TEST_F(FigureTest, FileFigureFromCrLfFileWithVisibleReadBack) {
    // For the file command this setting decides on the read-back: capturedLines get filled below
    // although scrollView is left as it was. It also keeps the viewer from opening and waiting for
    // keys.
    s.autoFileView = false;
    // The expected figure is made from plain newlines, so the carriage returns have to be gone
    // before FIGlet reads the copy.
    writeFile(home / "story.txt", "Hello\r\nWorld\r\n");
    mql::pc::scriptText("story.txt");
    mql::pc::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    const std::string expected =
        figletOutput({"-w", "80", "-f", "fonts/standard"}, "Hello\nWorld\n");
    EXPECT_EQ(readFile(home / "FILEFIG.TXT"), expected);
    EXPECT_EQ(s.statusMessage, "FIGure saved as FILEFIG.TXT in current directory.");
    EXPECT_EQ(s.textFileName, "story.txt");
    EXPECT_TRUE(s.figureChanged);
    EXPECT_FALSE(exists(home / "mqlproc.txt"));
    auto captured = capturedFrom(expected);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(s.capturedLines[i], captured[i]) << "row " << i + 1;
}

TEST_F(FigureTest, FileNameIsRememberedAndEscapeForgetsIt) {
    s.autoFileView = false;
    writeFile(home / "a.txt", "A\n");
    mql::pc::scriptText("a.txt");
    mql::pc::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    ASSERT_TRUE(exists(home / "FILEFIG.TXT"));
    // With the first result gone, a FILEFIG.TXT found after the next run can only come from that
    // run.
    std::filesystem::remove(home / "FILEFIG.TXT");

    mql::pc::scriptKey(k::Enter); // the offered name as it stands
    mql::FigureFromFile(s);
    EXPECT_TRUE(exists(home / "FILEFIG.TXT"));
    std::filesystem::remove(home / "FILEFIG.TXT");

    s.statusMessage = "pending";
    // Escape empties the prompt's text, so the remembered name is lost as well, and the pending
    // message is cleared without a new one taking its place.
    mql::pc::scriptKey(k::Escape);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.textFileName, "");
    EXPECT_EQ(s.statusMessage, "");
    EXPECT_FALSE(exists(home / "FILEFIG.TXT"));
}

TEST_F(FigureTest, EmptyEntryRendersNothing) {
    // An older message must go even though nothing is rendered, so the command clears it before it
    // knows whether a name was entered.
    s.statusMessage = "Welcome to Marqueelab!";
    mql::pc::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage, "");
    EXPECT_FALSE(exists(home / "FILEFIG.TXT"));
    EXPECT_FALSE(exists(home / "mqlproc.txt"));
}

TEST_F(FigureTest, UnreadableTextFileIsReportedAndFigletNotRun) {
    // One name does not exist and the other is a directory in the home. Both get the same report,
    // and no copy is made in either case.
    for (std::string name : {"missing.txt", "fonts"}) {
        SCOPED_TRACE(name);
        mql::pc::scriptText(name);
        mql::pc::scriptKey(k::Enter);
        // The prompt starts with the remembered name and its cursor behind it, so the name typed
        // in the second round would otherwise be added to "missing.txt".
        s.textFileName.clear();
        mql::FigureFromFile(s);
        EXPECT_EQ(s.statusMessage, "Could not read " + name);
        EXPECT_FALSE(exists(home / "FILEFIG.TXT"));
        EXPECT_FALSE(exists(home / "mqlproc.txt"));
    }
}

TEST_F(FigureTest, FileFigureFailureIsReportedAndLeavesTheCopy) {
    s.figletProgram = fake("errfig", "echo 'figlet: no such option' >&2; exit 2");
    writeFile(home / "a.txt", "A\n");
    mql::pc::scriptText("a.txt");
    mql::pc::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage, (StatusMessage{"Could not process FIGure - an error occured",
                                              "figlet: no such option"}));
    // As with ProcessFigure, a failed run leaves FIGlet's input in the workspace.
    EXPECT_TRUE(exists(ws("mqlproc.txt")));
}

TEST_F(FigureTest, AutoFileViewShowsTheResultFirst) {
    writeFile(home / "a.txt", "A\n");
    mql::pc::scriptText("a.txt");
    mql::pc::scriptKeys({k::Enter, 'x', k::Escape}); // 'x' beeps in the viewer
    mql::FigureFromFile(s);
    EXPECT_EQ(mql::pc::headless().bells, 1);
    // An empty script shows that the viewer did open and took both keys, the refused 'x' and the
    // Escape that closed it.
    EXPECT_TRUE(mql::pc::headless().script.empty());
    EXPECT_EQ(s.statusMessage, "FIGure saved as FILEFIG.TXT in current directory.");
}

// --- Preview of all fonts (Alt+Q) ---

struct PreviewTest : FigureTest {
    // The base SetUp has to be called by hand because this one overrides it. The fonts get a
    // directory of their own, and broken.flf lies there without being in the default catalogue, so
    // a test has to ask for it. With autoPrevView off no viewer waits for a key.
    void SetUp() override {
        FigureTest::SetUp();
        std::filesystem::create_directory(home / "pfonts");
        for (auto name : {"standard", "small", "mini"})
            std::filesystem::copy_file(std::string("/usr/share/figlet/") + name + ".flf",
                                       home / (std::string("pfonts/") + name + ".flf"));
        writeFile(home / "pfonts/broken.flf", "this is not a font\n");
        catalogue({"mini", "small", "standard"});
        s.autoPrevView = false;
    }
    // Replaces the whole catalogue. The order given here is the order of the blocks in PREV.TXT,
    // the name is what the "Font:" line shows, and the path goes to FIGlet, which adds .flf
    // itself. The index returns to 0 since the old one could lie beyond a shorter list.
    void catalogue(const std::vector<std::string>& names) {
        s.fonts = {};
        for (auto& n : names) {
            s.fonts.entries.push_back({n, "pfonts/" + n});
        }
        s.fontIndex = 0;
    }
    // The files are compared byte for byte, so the single blank on the last line counts.
    std::string header() const {
        return "                        Marqueelab v1.15 By Brackenmoorly\n"
               "                                  Preview File\n"
               "                               ------------------\n"
               " \n";
    }
};

// FIGlet spills a big zipped member into a scratch file: every run's file
// bound stops it there, and the run counts as failed.
TEST_F(PreviewTest, AZipBombStopsAtTheFileBound) {
    // 80 shifted left by 20 is 83886080 bytes, or 80 MiB.
    mqltest::writeZipBomb(home / "pfonts/bomb.flf", std::size_t{80} << 20);
    writeFile(home / "FIGURE.TXT", "old figure\n");
    // catalogue selects its first entry, so ProcessFigure below renders with the bomb, while the
    // preview meets it first and then has to go on to mini.
    catalogue({"bomb", "mini"});
    s.textLines = {"Hi", "", "", ""};
    mql::pc::scriptIdle(); // the summary's pause
    mql::ProcessFigure(s);
    EXPECT_EQ(s.statusMessage, (StatusMessage{"Could not process FIGure - an error occured",
                                              "figlet: font too large"}));
    EXPECT_EQ(readFile(home / "FIGURE.TXT"), "old figure\n");

    mql::pc::installHeadless();
    s.statusMessage.clear();
    mql::PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage,
              (StatusMessage{"Preview file saved as PREV.TXT in current directory.",
                             "1 font could not be rendered"}));
    // Below whatever a wrapper in PATH says about it.
    bool said = false;
    for (int r = 6; r <= 8; ++r)
        said = said || row(r) == "figlet: font too large";
    EXPECT_TRUE(said) << mql::pc::screenText();
    // A failed font keeps its heading, and the next heading follows at once.
    EXPECT_EQ(readFile(home / "PREV.TXT"),
              header() + "Font: bomb\nFont: mini\n" +
                  figletOutput({"-w", "80", "-f", "pfonts/mini"}, "Hi\n"));
}

const std::string kPreviewSaved = "Preview file saved as PREV.TXT in current directory.";

TEST_F(PreviewTest, TopLineRefusals) {
    struct Case {
        std::array<std::string, 4> lines;
        StatusMessage message;
        int bells;
    };
    // Only the top line counts here: text on the second does not help, and blanks alone count as
    // no text, unlike in the process file. The last case is one character over the limit of 70 and
    // is refused without a bell.
    const std::vector<Case> cases = {
        {{"", "text", "", ""},
         {"No text entered on the top line!", "Press ALT+T to enter text."},
         1},
        {{"   ", "text", "", ""},
         {"No text entered on the top line!", "Press ALT+T to enter text."},
         1},
        {{std::string(71, 'x'), "", "", ""}, "Text too long for a preview file", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.first);
        mql::pc::installHeadless();
        s.textLines = c.lines;
        s.statusMessage.clear();
        mql::PreviewAllFonts(s);
        EXPECT_EQ(s.statusMessage, c.message);
        EXPECT_EQ(mql::pc::headless().bells, c.bells);
        EXPECT_FALSE(exists(home / "PREV.TXT"));
        EXPECT_FALSE(exists(ws("mqlproc.txt")));
    }
}

TEST_F(PreviewTest, SeventyCharactersAreAccepted) {
    // Together with the 71 refused above this pins the limit. The preview's screen shows all 70
    // characters, where the summary of ProcessFigure cuts at 60.
    catalogue({"mini"});
    s.textLines = {std::string(70, 'x'), "", "", ""};
    mql::PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage, kPreviewSaved);
    EXPECT_EQ(row(2), std::string(70, 'x'));
    EXPECT_TRUE(exists(home / "PREV.TXT"));
}

TEST_F(PreviewTest, OneBlockPerFontInCatalogueOrderWithGapsClosed) {
    // The empty line between the two texts is dropped for a preview, so FIGlet reads "Hi\nyo\n".
    // ProcessFigure would keep the gap.
    s.textLines = {"Hi", "", "yo", ""};
    s.justification = 1;
    s.outputWidth = 60;
    s.statusMessage.clear();
    mql::PreviewAllFonts(s);
    std::string expected = header();
    for (auto name : {"mini", "small", "standard"})
        expected +=
            std::string("Font: ") + name + "\n" +
            figletOutput({"-r", "-w", "60", "-f", std::string("pfonts/") + name}, "Hi\nyo\n");
    EXPECT_EQ(readFile(home / "PREV.TXT"), expected);
    EXPECT_EQ(readFile(ws("mqlproc.txt")), "Hi\nyo\n"); // stays until the workspace goes
    EXPECT_EQ(s.statusMessage, kPreviewSaved);
    EXPECT_EQ(row(1), "Creating preview file of...");
    EXPECT_EQ(row(2), "Hi");
    EXPECT_EQ(mql::pc::screenRowText(3).substr(0, 13), "Justify:  1  ");
    EXPECT_EQ(mql::pc::screenRowText(4).substr(0, 14), "Width:    60  ");
}

TEST_F(PreviewTest, ABrokenFontDoesNotEndThePreview) {
    catalogue({"broken", "small", "standard"});
    s.textLines = {"Hi", "", "", ""};
    // Leftover content shows that the file is started afresh and not added to.
    writeFile(home / "PREV.TXT", "old preview that must go\n");
    mql::PreviewAllFonts(s);
    const std::string prev = readFile(home / "PREV.TXT");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with the header.
    EXPECT_EQ(prev.rfind(header(), 0), 0u);
    const std::string small =
        "Font: small\n" + figletOutput({"-w", "80", "-f", "pfonts/small"}, "Hi\n");
    const std::string standard =
        "Font: standard\n" + figletOutput({"-w", "80", "-f", "pfonts/standard"}, "Hi\n");
    size_t broken = prev.find("Font: broken\n");
    ASSERT_NE(broken, std::string::npos);
    EXPECT_LT(broken, prev.find(small));
    // The end of the file must be exactly these two blocks, with nothing between or behind them.
    // What FIGlet leaves in the broken font's own block is not fixed.
    EXPECT_EQ(prev.substr(prev.size() - small.size() - standard.size()), small + standard);
    EXPECT_EQ(s.statusMessage, (StatusMessage{kPreviewSaved, "1 font could not be rendered"}));
}

TEST_F(PreviewTest, AutoPrevViewShowsTheFileBeforeTheMessage) {
    s.autoPrevView = true;
    s.textLines = {"Hi", "", "", ""};
    mql::pc::scriptKeys({'x', k::Escape});
    mql::PreviewAllFonts(s);
    EXPECT_EQ(mql::pc::headless().bells, 1);
    EXPECT_TRUE(mql::pc::headless().script.empty());
    EXPECT_EQ(s.statusMessage, kPreviewSaved);
}

TEST_F(PreviewTest, AViewerMessageComesFirst) {
    s.autoPrevView = true;
    // Alt+N in the viewer calls for the text editor, and this name cannot be found. The viewer's
    // report takes the first line, so the notice about the saved file moves to the second.
    s.textEditor = "nosucheditor";
    s.textLines = {"Hi", "", "", ""};
    mql::pc::scriptKey(k::AltN);
    mql::PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage,
              (StatusMessage{"The text editor specified in MARQLAB.INI could not be found.",
                             kPreviewSaved}));
}

TEST_F(PreviewTest, NoFigletEndsThePreviewByTheReport) {
    s.autoPrevView = true;
    // A program that cannot start would fail for every font alike. The preview therefore ends at
    // the first one with the reason, not with a count of fonts, and PREV.TXT stops after that
    // font's heading.
    s.figletProgram = "nosuchfiglet";
    s.textLines = {"Hi", "", "", ""};
    mql::pc::scriptKey(k::Escape); // would close the viewer; it never opens
    mql::PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage, (StatusMessage{"Could not process FIGure - an error occured",
                                              "Cannot start nosuchfiglet: not found"}));
    EXPECT_EQ(mql::pc::headless().script.size(), 1u);
    EXPECT_EQ(readFile(home / "PREV.TXT"), header() + "Font: mini\n");
}

// Side by side or one after another, PREV.TXT is the same file: every
// installed font plus a broken one and one that is missing, in catalogue order.
TEST_F(PreviewTest, SideBySideGivesTheSameBytesAsOneAfterAnother) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("/usr/share/figlet"))
        if (e.path().extension() == ".flf") names.push_back(e.path().stem().string());
    // A directory is listed in no particular order, so sorting gives the catalogue a fixed one.
    // The two failing names are put in afterwards, at positions 2 and 5, to have working fonts on
    // both sides of them.
    std::sort(names.begin(), names.end());
    // SetUp has already copied three of the fonts, and copy_file throws when its target exists.
    for (auto& n : names)
        if (!exists(home / ("pfonts/" + n + ".flf")))
            std::filesystem::copy_file("/usr/share/figlet/" + n + ".flf",
                                       home / ("pfonts/" + n + ".flf"));
    names.insert(names.begin() + 2, "broken");
    names.insert(names.begin() + 5, "nosuchfont");
    catalogue(names);
    s.textLines = {"Hi", "there", "", ""};
    s.justification = 2;

    std::string expected = header();
    for (auto& n : names) {
        expected += "Font: " + n + "\n";
        // Fonts that fail add their heading and nothing else.
        if (n != "broken" && n != "nosuchfont")
            expected += figletOutput({"-c", "-w", "80", "-f", "pfonts/" + n}, "Hi\nthere\n");
    }
    // One job runs the fonts one after another; with 3 and 16 they overlap and can finish out of
    // order, yet the bytes must not differ.
    for (int jobs : {1, 3, 16}) {
        SCOPED_TRACE(jobs);
        s.figletJobs = jobs;
        s.statusMessage.clear();
        mql::PreviewAllFonts(s);
        EXPECT_EQ(readFile(home / "PREV.TXT"), expected);
        EXPECT_EQ(s.statusMessage, (StatusMessage{kPreviewSaved, "2 fonts could not be rendered"}));
        // Failed fonts count as done, so the counter still reaches the full number.
        EXPECT_EQ(row(5),
                  "Font " + std::to_string(names.size()) + " of " + std::to_string(names.size()));
        // FIGlet's complaints below it, in catalogue order. FIGlet 2.2.5 words
        // the broken font's by chance, so only whose complaint it is counts.
        EXPECT_EQ(row(6).rfind("figlet: pfonts/broken: ", 0), 0u) << row(6);
        EXPECT_EQ(row(7), "figlet: pfonts/nosuchfont: Unable to open font file");
    }
}

// FIGures far bigger than what is held per font still come out whole and in
// order, next in line or behind another.
TEST_F(PreviewTest, BigFiguresComeOutWholeAndInOrder) {
    // The pattern is matched against all arguments, so a font path such as pfonts/big1 picks the
    // big branch. The "--" is needed because the repeated text itself begins with "-w". Other
    // fonts go to the real FIGlet by its full path.
    s.figletProgram =
        fake("bigfig", "case \"$*\" in *big*) yes -- \"$*\" | head -c 3000000; exit;; esac\n"
                       "exec /usr/bin/figlet \"$@\"");
    catalogue({"big1", "mini", "big2", "big3", "small"});
    s.textLines = {"Hi", "", "", ""};
    // Repeats the script's line and cuts at the same byte as head. For big1 the line is 21 bytes,
    // newline included: 142857 of them make 2999997, so the output ends in the three bytes "-w "
    // and the next heading follows directly.
    auto big = [](const std::string& font) {
        std::string line = "-w 80 -f pfonts/" + font + "\n", out;
        while (out.size() < 3000000)
            out += line;
        return out.substr(0, 3000000);
    };
    const std::string expected = header() + "Font: big1\n" + big("big1") + "Font: mini\n" +
                                 figletOutput({"-w", "80", "-f", "pfonts/mini"}, "Hi\n") +
                                 "Font: big2\n" + big("big2") + "Font: big3\n" + big("big3") +
                                 "Font: small\n" +
                                 figletOutput({"-w", "80", "-f", "pfonts/small"}, "Hi\n");
    for (int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        s.figletJobs = jobs;
        s.statusMessage.clear();
        mql::PreviewAllFonts(s);
        EXPECT_EQ(s.statusMessage, kPreviewSaved);
        // Compared as a plain truth value, so a failure does not print two strings of some nine
        // megabytes.
        EXPECT_TRUE(readFile(home / "PREV.TXT") == expected);
    }
}

// Escape: nothing more starts, the font still running is ended, and PREV.TXT
// keeps the fonts finished before it, in order, even one finished after it.
TEST_F(PreviewTest, EscapeStopsItWithTheFontsDoneSoFar) {
    // exec puts sleep in the shell's place, so ending the started process ends the sleep too and
    // leaves no child running for 30 seconds.
    s.figletProgram = fake("slowfig", "case \"$*\" in *slow*) exec sleep 30;; esac\n"
                                      "exec /usr/bin/figlet \"$@\"");
    catalogue({"mini", "small", "slow", "standard"});
    s.autoPrevView = true; // not opened after a stop
    s.textLines = {"Hi", "", "", ""};
    // With one job "standard" is never started. With four it can finish while "slow" is still
    // running, but it stands behind that font in the catalogue, so it is left out and the count is
    // 2 of 4 both times.
    for (int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        s.figletJobs = jobs;
        mql::pc::installHeadless();
        // 'x' stands for a key pressed before the preview began. Waiting for Escape must not
        // swallow it.
        mql::pc::typeAhead({'x'});
        mql::pc::scriptKey(k::Escape);
        mql::pc::scriptKey(k::Escape);
        s.statusMessage.clear();
        mql::PreviewAllFonts(s);
        EXPECT_EQ(s.statusMessage, "Preview stopped: 2 of 4 fonts written to PREV.TXT");
        EXPECT_EQ(readFile(home / "PREV.TXT"),
                  header() + "Font: mini\n" +
                      figletOutput({"-w", "80", "-f", "pfonts/mini"}, "Hi\n") + "Font: small\n" +
                      figletOutput({"-w", "80", "-f", "pfonts/small"}, "Hi\n"));
        // The first Escape stopped the preview; the second has to be left for whatever comes next.
        EXPECT_EQ(mql::pc::headless().script.size(), 1u);
        EXPECT_EQ(mql::pc::readKey(), 'x'); // typed before: still there
    }
}

// Files of the program's own that cannot be written: the FIGlet failure
// message with a second line naming the file, and the program goes on.
TEST_F(PreviewTest, WriteFailuresAreReported) {
    const std::string base = "Could not process FIGure - an error occured";
    struct Case {
        const char* name;
        // A plain function pointer, which lambdas without captures convert to. That is why the
        // directories come in as arguments.
        void (*make)(const std::string& home, const std::string& workspace);
        StatusMessage message;
    };
    const std::vector<Case> cases = {
        {"PREV.TXT is a directory",
         [](const std::string& h, const std::string&) {
             std::filesystem::create_directory(h + "/PREV.TXT");
         },
         {base, "Could not write PREV.TXT"}},
        {"the disk is full",
         [](const std::string& h, const std::string&) {
             // /dev/full opens like a file but answers every write with "no space left". The
             // link's name is in small letters, and the message has to name the file as it was
             // found, not as PREV.TXT.
             std::filesystem::create_symlink("/dev/full", h + "/prev.txt");
         },
         {base, "Could not write prev.txt"}},
    };
    s.textLines = {"Hi", "", "", ""};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spellings are cleared because the lookup ignores case, and what the previous case
        // left would decide this one. Removing the link leaves its target alone.
        std::filesystem::remove_all(home / "PREV.TXT");
        std::filesystem::remove_all(home / "prev.txt");
        std::filesystem::create_directories(home.workspace());
        c.make(home.path, home.workspace());
        s.statusMessage.clear();
        // Run through reportingWriteFailures, which turns a failed write into the status message.
        mql::reportingWriteFailures(s, mql::PreviewAllFonts);
        EXPECT_EQ(s.statusMessage, c.message);
    }
}

} // namespace

// --- The user's files and the workspace ---

namespace {

const std::string kFailed = "Could not process FIGure - an error occured";

// Ends the test process if an open blocks: a hang is a failure, not a wait.
struct HangGuard {
    // The signal from alarm ends the process after 20 seconds, and the destructor cancels it so
    // that later tests are not hit. A process has only one such timer, so two guards must not
    // overlap.
    HangGuard() { alarm(20); }
    ~HangGuard() { alarm(0); }
};

// Alt+G or Alt+U with text "Hi", writing FIGURE.TXT or FILEFIG.TXT.
struct Command {
    const char* target;
    bool fromFile;
};
constexpr Command kCommands[] = {{"FIGURE.TXT", false}, {"FILEFIG.TXT", true}};

// Starts each command from a fresh screen and an empty message, so calls can follow one another in
// a loop. For the file command the remembered name is cleared, or the typed one would be added to
// it, and the viewer is switched off; both settings stay changed in s.
void run(mql::AppState& s, const mqltest::Home& home, const Command& c) {
    mql::pc::installHeadless();
    s.statusMessage.clear();
    if (!c.fromFile) {
        s.textLines = {"Hi", "", "", ""};
        mql::ProcessFigure(s);
        return;
    }
    s.autoFileView = false;
    writeFile(home / "hi.txt", "Hi\n");
    s.textFileName.clear();
    mql::pc::scriptText("hi.txt");
    mql::pc::scriptKey(k::Enter);
    mql::FigureFromFile(s);
}

std::string saved(const Command& c) {
    return std::string("FIGure saved as ") + c.target + " in current directory.";
}

// Nothing of ours is left beside the user's files.
bool onlyUserFiles(const mqltest::Home& home) {
    // Looks for names that begin with ".mql" in the home itself. Subdirectories are not entered,
    // so the workspace is not counted.
    for (auto& e : std::filesystem::directory_iterator(home.path))
        if (e.path().filename().string().rfind(".mql", 0) == 0) return false;
    return true;
}

} // namespace

TEST_F(FigureTest, AWorkspaceRemovedUnderTheRunIsMadeAgain) {
    // A user's own MQLTEMP stands beside the workspace.
    std::filesystem::create_directory(home / "tmp/MQLTEMP");
    writeFile(home / "tmp/MQLTEMP/mine.txt", "the user's");
    // In the first round the results are new; in the second they exist already and are replaced
    // while the workspace is missing again.
    for (int round = 0; round < 2; ++round) {
        // Something (a cleaner of old files) removes it while the copy runs.
        std::filesystem::remove_all(home.workspace());
        for (const auto& c : kCommands) {
            run(s, home, c);
            EXPECT_EQ(s.statusMessage, saved(c)) << c.target;
        }
        // Asked for in small letters, the file must be found under the name it really has.
        EXPECT_EQ(mql::ProbeFile("figure.txt"), "FIGURE.TXT");
    }
    mql::RemoveWorkspace(s);
    mql::RemoveWorkspace(s); // gone already: nothing else is taken
    EXPECT_FALSE(exists(home.workspace()));
    EXPECT_EQ(readFile(home / "tmp/MQLTEMP/mine.txt"), "the user's");
}

TEST_F(FigureTest, ScratchFilesAreNeverWrittenThroughALink) {
    writeFile(home / "victim", "keep me");
    // Both scratch names become links to the same file, so a write through either would change it.
    for (const char* name : {"mqltext.txt", "mqlproc.txt"}) {
        std::filesystem::remove(ws(name));
        std::filesystem::create_symlink(home / "victim", ws(name));
    }
    for (const auto& c : kCommands) {
        run(s, home, c);
        EXPECT_EQ(s.statusMessage, saved(c)) << c.target;
    }
    // The commands succeeded and yet the link's target is untouched, so they wrote to files of
    // their own.
    EXPECT_EQ(readFile(home / "victim"), "keep me");
    EXPECT_EQ(readFile(home / "FIGURE.TXT"),
              figletOutput({"-w", "80", "-f", "fonts/standard"}, "Hi\n"));
}

TEST_F(FigureTest, FileFigureCopiesIntoTheWorkspaceNotOverTheUsersFiles) {
    // Both spellings stand in the home, so a copy written to the current directory under either
    // name would be noticed.
    writeFile(home / "mqlproc.txt", "the user's own");
    writeFile(home / "MQLPROC.TXT", "and in capitals");
    run(s, home, kCommands[1]);
    EXPECT_EQ(s.statusMessage, saved(kCommands[1]));
    EXPECT_EQ(readFile(home / "FILEFIG.TXT"),
              figletOutput({"-w", "80", "-f", "fonts/standard"}, "Hi\n"));
    EXPECT_EQ(readFile(home / "mqlproc.txt"), "the user's own");
    EXPECT_EQ(readFile(home / "MQLPROC.TXT"), "and in capitals");
    EXPECT_FALSE(exists(ws("mqlproc.txt")));

    // A failed run leaves its copy in the workspace, not beside the user's files.
    std::filesystem::remove(home / "mqlproc.txt");
    std::filesystem::remove(home / "MQLPROC.TXT");
    s.figletProgram = fake("errfig", "exit 1");
    run(s, home, kCommands[1]);
    EXPECT_EQ(s.statusMessage, kFailed);
    EXPECT_FALSE(exists(home / "mqlproc.txt"));
}

TEST_F(FigureTest, AFailedRunKeepsThePreviousFigure) {
    // Both programs print something before they fail, and that part must not reach the target.
    // killedfig ends itself by a signal and writes no complaint, so its message has no second
    // line.
    struct Case {
        const char* name;
        const char* body;
        StatusMessage message;
    } cases[] = {
        {"errfig", "echo partial; echo 'figlet: bad' >&2; exit 1", {kFailed, "figlet: bad"}},
        {"killedfig", "echo partial; kill -9 $$", kFailed},
    };
    // Each command meets each failure, with the old result written again every time, so that one
    // lost earlier cannot hide a later loss.
    for (const auto& c : kCommands)
        for (const auto& f : cases) {
            SCOPED_TRACE(std::string(c.target) + " " + f.name);
            writeFile(home / c.target, "previous FIGure\n");
            s.figletProgram = fake(f.name, f.body);
            run(s, home, c);
            EXPECT_EQ(s.statusMessage, f.message);
            EXPECT_EQ(readFile(home / c.target), "previous FIGure\n");
            EXPECT_TRUE(onlyUserFiles(home));
        }
}

TEST_F(FigureTest, OutputCutShortByAFullDiskKeepsThePreviousFigure) {
    // The start directory on a small file system of its own, nearly full; the
    // real FIGlet ignores its write errors and ends with status 0.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The mount and the change of directory happen in a child so that they vanish with it. The
    // child reports through bits in its exit status instead of test assertions, and leaves by
    // _exit so that no destructor removes the home the parent is still using.
    if (pid == 0) {
        const std::string dir = home / "small";
        std::filesystem::create_directory(dir);
        // The child gets its own mount namespace, and marking all mounts private keeps the small
        // tmpfs from spreading to the rest of the system. This needs privileges; without them
        // status 77 tells the parent to skip.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        // Font paths are relative to the current directory, so the link must stand in the new one.
        // As a link it also takes almost none of the 64k.
        std::filesystem::create_directory_symlink("/usr/share/figlet", dir + "/fonts");
        std::filesystem::current_path(dir);
        int status = 0;
        for (const auto& c : kCommands) {
            writeFile(dir + "/" + c.target, "previous FIGure\n");
            // 56 shifted left by 10 is 57344 of the 65536 bytes, so at most 8192 remain, less what
            // the old FIGure takes. The wide letters below make a figure larger than that.
            writeFile(dir + "/filler", std::string(56 << 10, 'x'));
            s.textLines = {std::string(79, 'W'), std::string(79, 'W'), std::string(79, 'W'),
                           std::string(79, 'W')};
            if (c.fromFile) writeFile(dir + "/hi.txt", std::string(79 * 20, 'W') + "\n");
            s.autoFileView = false;
            s.textFileName.clear();
            mql::pc::installHeadless();
            s.statusMessage.clear();
            if (c.fromFile) {
                mql::pc::scriptText("hi.txt");
                mql::pc::scriptKey(k::Enter);
                mql::FigureFromFile(s);
            } else {
                mql::ProcessFigure(s);
            }
            // Removed before the checks, which also gives the next command room to set up its old
            // FIGure.
            std::filesystem::remove(dir + "/filler");
            // The bits add up over both commands, so one status tells everything that went wrong.
            if (s.statusMessage !=
                StatusMessage{kFailed, std::string("Could not write ") + c.target})
                status |= 1;
            if (readFile(dir + "/" + c.target) != "previous FIGure\n") status |= 2;
            for (auto& e : std::filesystem::directory_iterator(dir))
                if (e.path().filename().string().rfind(".mql", 0) == 0) status |= 4;
        }
        _exit(status);
    }
    int w = 0;
    ASSERT_EQ(waitpid(pid, &w, 0), pid);
    ASSERT_TRUE(WIFEXITED(w));
    // The failure bits reach 7 at most, so 77 cannot be mistaken for a result.
    if (WEXITSTATUS(w) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(w), 0) << "1: no report; 2: previous FIGure lost; 4: output left behind";
}

TEST_F(FigureTest, WhatIsNotAFileAtTheTargetIsRefusedWithoutBlocking) {
    HangGuard guard;
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.target);
        // Opening a pipe for writing waits until somebody reads from it, and nobody does here. The
        // guard turns such a wait into a failure.
        ASSERT_EQ(mkfifo((home / c.target).c_str(), 0600), 0);
        run(s, home, c);
        EXPECT_EQ(s.statusMessage,
                  (StatusMessage{kFailed, std::string("Could not write ") + c.target}));
        struct stat st {};
        ASSERT_EQ(lstat((home / c.target).c_str(), &st), 0);
        // The pipe must still stand at the name: refusing it also means not putting a regular file
        // in its place.
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        std::filesystem::remove(home / c.target);
    }
    // The text file itself.
    ASSERT_EQ(mkfifo((home / "pipe.txt").c_str(), 0600), 0);
    // A pipe as input is the same trap from the other side, since opening it for reading waits for
    // a writer. It has to be reported like any unreadable text file.
    mql::pc::scriptText("pipe.txt");
    mql::pc::scriptKey(k::Enter);
    s.textFileName.clear();
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage, "Could not read pipe.txt");
}

TEST_F(FigureTest, TypedFileNameIsLookedUpInTheLocalesEncoding) {
    writeFile(home / "caf\xC3\xA9.txt", "Hi\n"); // café.txt on disk
    s.autoFileView = false;
    // Byte 82 is the accented e in code page 437, while the name on disk holds it as the UTF-8
    // bytes C3 A9. The name has to be converted before the file is opened.
    mql::pc::scriptText("caf\x82.txt"); // as typed: code page 437
    mql::pc::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage, "FIGure saved as FILEFIG.TXT in current directory.");
    EXPECT_EQ(readFile(home / "FILEFIG.TXT"),
              figletOutput({"-w", "80", "-f", "fonts/standard"}, "Hi\n"));
}

TEST_F(PreviewTest, APreviewFileThatIsAFifoIsRefusedWithoutBlocking) {
    HangGuard guard;
    ASSERT_EQ(mkfifo((home / "PREV.TXT").c_str(), 0600), 0);
    s.textLines = {"Hi", "", "", ""};
    // Either outcome is accepted, a message or an exception; what counts is that the call returns
    // and the pipe survives.
    try {
        mql::PreviewAllFonts(s);
    } catch (const std::exception&) {
        // How a file that cannot be written is told is not this test's matter.
    }
    struct stat st {};
    ASSERT_EQ(lstat((home / "PREV.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FigureTest, AWorkspaceTakenOverMeanwhileIsNeverWrittenInto) {
    // Removed by a second copy, then made again by someone else, open to all:
    // the commands go on in a private workspace of their own.
    std::filesystem::remove_all(home.workspace());
    std::filesystem::create_directory(home.workspace());
    // Set separately because create_directory applies the process's umask, which would normally
    // take away the write permission for others.
    chmod(home.workspace().c_str(), 0777);
    for (const auto& c : kCommands) {
        run(s, home, c);
        // A failure could be told on either line of the message, so both are searched.
        EXPECT_EQ(s.statusMessage.first.find("Could not"), std::string::npos) << c.target;
        EXPECT_EQ(s.statusMessage.second.find("Could not"), std::string::npos) << c.target;
        // The state must now point to another directory, and the check after the loop shows that
        // nothing was written into the open one.
        EXPECT_NE(s.workspaceDir, home.workspace() + "/") << c.target;
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.workspace()));
}
