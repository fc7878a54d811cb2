/*
 * Runs the option commands of the main screen (text entry, justification, width, custom
 * parameters, saving a copy, opening an editor) with scripted keys and checks the state, screen
 * and files afterwards. Keys have to be queued before the command is called, since it reads them
 * until it returns. Most prompts offer the value held in the state, so setting that field and
 * scripting Enter stands for typing it. Installing a new headless display between cases clears the
 * screen, script and bell count, while the state and the home directory carry on.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "console/prompt_field.hpp"
#include "mainscreen/option_commands.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/text_editor.hpp"
#include "support/command_fixture.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

namespace fs = std::filesystem;

struct OptionTest : mqltest::StartedTest {
    void SetUp() override {
        StartedTest::SetUp();
        // Gives the cells around a prompt a known background of 1, against which a field's 7 can
        // be told apart.
        setColor(15, 1);
        clearScreen();
    }
};

std::string padTo(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

void scriptAll(const std::vector<int>& keys) {
    for (int k : keys)
        scriptKey(k);
}

// Has blanks at a row's end and a backslash, so a copy that trims or interprets the text will
// differ from it.
const std::string kFigure = " _     _ \n| |__ (_)\n| '_ \\| |\n|_| |_|_|\n";

} // namespace

namespace {

// A paste as the terminal delivers it: its characters, a line break as a pasted Enter.
std::vector<InputEvent> pasted(const std::string& text) {
    // The pasted mark is what sets these apart from typed keys: a pasted Enter moves to the next
    // line where a typed one ends the entry. The cast keeps characters above 127 from turning into
    // negative key numbers.
    std::vector<InputEvent> events;
    for (char c : text) {
        InputEvent e = keyEvent(c == '\n' ? keys::Enter : static_cast<unsigned char>(c));
        e.pasted = true;
        events.push_back(e);
    }
    return events;
}

} // namespace

// A line break in a paste goes on at the start of the next text line; what
// does not fit (past the line's 128 characters, past line 4) is dropped with
// one bell for the paste.
TEST_F(OptionTest, PasteAcrossTheTextLines) {
    struct Case {
        const char* name;
        std::array<std::string, 4> before;
        std::vector<int> keysFirst; // before the paste
        std::string paste;
        std::array<std::string, 4> after;
        int bells;
    };
    // One short of the 128 a line holds. Pasting "xyz" at its end keeps the x and drops two; "uvw"
    // then goes in at the start of the next full line, where only the u fits.
    const std::string full(127, '-');
    const std::vector<Case> cases = {
        {"OnToTheNextLine",
         {"Hi", "", "", ""},
         {},
         "Pasted text\nSecond line",
         {"HiPasted text", "Second line", "", ""},
         0},
        {"AtTheStartOfWhatIsThere",
         {"one", "two", "", ""},
         {},
         "A\nB\nC",
         {"oneA", "Btwo", "C", ""},
         0},
        {"PastLineFourDropped",
         {"", "", "", ""},
         {keys::Down},
         "2\n3\n4\n5\n6",
         {"", "2", "3", "4"},
         1},
        {"OneBellForTwoLinesTooLong",
         {full, full, "", ""},
         {},
         "xyz\nuvw\nend",
         {full + "x", "u" + full, "end", ""},
         1},
        {"TrailingBreakEndsOnTheNextLine", {"", "", "", ""}, {}, "one\n", {"one", "", "", ""}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installHeadless();
        s.textLines = c.before;
        scriptAll(c.keysFirst);
        // The paste is delivered in one go, as the single bell expected for it depends on the
        // events belonging together. The Enter after it is a typed one and ends the entry.
        scriptTogether(pasted(c.paste));
        scriptKey(keys::Enter);
        EnterText(s);
        EXPECT_EQ(s.textLines, c.after);
        EXPECT_EQ(headless().bells, c.bells);
        EXPECT_TRUE(headless().script.empty());
    }
    // After the paste the typed keys act as ever: Escape puts the lines back.
    installHeadless();
    s.textLines = {"kept", "", "", ""};
    // The paste has changed two lines by the time Escape comes, and both go back to what they were
    // on entry.
    scriptTogether(pasted("a\nb"));
    scriptKey(keys::Escape);
    EnterText(s);
    EXPECT_EQ(s.textLines, (std::array<std::string, 4>{"kept", "", "", ""}));

    // Anywhere else a pasted line break presses nothing.
    installHeadless();
    s.customParameters.clear();
    // In a one-line prompt the break is dropped and the rest joined, so the command waits for the
    // typed Enter instead of taking "-k" alone.
    scriptTogether(pasted("-k\n-x"));
    scriptKey(keys::Enter);
    SetCustomParameters(s);
    EXPECT_EQ(s.customParameters, "-k-x");
}

TEST_F(OptionTest, JustificationCyclesLeftRightMiddle) {
    std::vector<int> seen;
    // Four steps from 0 give 1, 2, 0, 1; the last two show the return to Left and that the cycle
    // goes on from there.
    for (int i = 0; i < 4; ++i) {
        NextJustification(s);
        seen.push_back(s.justification);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(s.statusMessage, "");
}

TEST_F(OptionTest, OutputWidthNumericRules) {
    using namespace keys;
    struct Case {
        std::string typed; // replaces the offered default; "" = press keys below only
        std::vector<int> keys;
        double before, after;
    };
    // Widths between 1 and 5, both ends excluded, become 80 whatever was set before: 2 after 60
    // gives 80, while 1, 5, 0.5 and -5 are taken as they are. The text is read as a decimal number
    // with an optional exponent, so "1e2" is 100, and "abc" and "0x9" are 0. Escape gives 0 too
    // and does not keep the old width.
    const std::vector<Case> cases = {
        {"3", {Enter}, 80, 80},   {"4.5", {Enter}, 80, 80},
        {"2", {Enter}, 60, 80},   {"1", {Enter}, 80, 1},
        {"5", {Enter}, 80, 5},    {"120", {Enter}, 80, 120},
        {"-5", {Enter}, 80, -5},  {"abc", {Enter}, 80, 0},
        {"1.5", {Enter}, 80, 80}, {"0.5", {Enter}, 80, 0.5},
        {" 7", {Enter}, 80, 7},   {"1e2", {Enter}, 80, 100},
        {"0x9", {Enter}, 80, 0},  {"", {Escape}, 80, 0},
        {"", {Enter}, 40, 40},    {"", {Enter}, 4.5, 80 /* offered "4.5" is read back */},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\" before " + std::to_string(c.before));
        installHeadless();
        s.outputWidth = c.before;
        // Three Backspaces are enough to clear an offered "80" or "60". With nothing to type the
        // offer is left standing, so Enter reads it back and puts it through the same rules.
        if (!c.typed.empty()) scriptAll({End, Backspace, Backspace, Backspace});
        scriptText(c.typed);
        scriptAll(c.keys);
        SetOutputWidth(s);
        EXPECT_DOUBLE_EQ(s.outputWidth, c.after);
        EXPECT_EQ(s.statusMessage, "");
    }
}

TEST_F(OptionTest, OutputWidthPromptOnRow25) {
    scriptKey(keys::Enter);
    SetOutputWidth(s);
    // The label takes columns 1 to 29 and the field the three after it, so "80" is followed by one
    // blank cell of the field in column 32.
    EXPECT_EQ(screenRowText(25), padTo("Output Width (80 is default):80 ", 80));
    EXPECT_EQ(screenCell(25, 29).bg, 1);
    EXPECT_EQ(screenCell(25, 30).bg, 7);
    EXPECT_EQ(screenCell(25, 32).bg, 7);
    EXPECT_EQ(screenCell(25, 33).bg, 1);
}

TEST_F(OptionTest, OutputWidthInExponentFormIsKeptByEnter) {
    // However it is written, this number needs more than the field's three cells. Enter must read
    // back the whole offered text and not just the part that fits.
    s.outputWidth = 1e20;
    scriptKey(keys::Enter);
    SetOutputWidth(s);
    EXPECT_DOUBLE_EQ(s.outputWidth, 1e20);
}

TEST_F(OptionTest, TextLinesAreEditedOneByOne) {
    using namespace keys;
    // Down moves to the next line and keeps what was typed; Enter ends the entry for all the
    // lines, not only the one the cursor is on.
    scriptText("hi");
    scriptKey(Down);
    scriptText("yo");
    scriptKey(Enter);
    EnterText(s);
    EXPECT_EQ(s.textLines, (std::array<std::string, 4>{"hi", "yo", "", ""}));
    EXPECT_EQ(screenRowText(24),
              padTo("Type text and press ENTER. Press F5 to paste in previous text.", 80));
    EXPECT_EQ(screenRowText(4), padTo("hi", 80));
    EXPECT_EQ(screenCell(4, 1).bg, 7);
    EXPECT_EQ(s.statusMessage, "");
}

TEST_F(OptionTest, TextUpOnLineOneAndDownOnLineFourStay) {
    using namespace keys;
    scriptAll({'a', Up, 'b', Down, Down, Down, 'x', Down, 'y', Enter});
    EnterText(s);
    EXPECT_EQ(s.textLines, (std::array<std::string, 4>{"ab", "", "", "xy"}));
}

TEST_F(OptionTest, TextEscapeBringsBackAllFourLines) {
    using namespace keys;
    s.textLines = {"one", "two", "three", "four"};
    // Three lines have been visited and changed when Escape is pressed on the second, so restoring
    // only the current line would not pass.
    scriptAll({'1', Down, '2', Down, Backspace, Up, Escape});
    EnterText(s);
    EXPECT_EQ(s.textLines, (std::array<std::string, 4>{"one", "two", "three", "four"}));
}

TEST_F(OptionTest, TextF5TypesTheFirst15CharactersOfLineOne) {
    using namespace keys;
    s.textLines[0] = "abcdefghijklmnopqrst";
    scriptAll({Down, F5, Enter});
    EnterText(s);
    EXPECT_EQ(s.textLines[1], "abcdefghijklmno");

    // An empty line 1 leaves F5 an ordinary key: the editor beeps at it.
    installHeadless();
    s.textLines = {"", "", "", ""};
    scriptAll({F5, Enter});
    EnterText(s);
    EXPECT_EQ(s.textLines[0], "");
    EXPECT_EQ(headless().bells, 1);
}

TEST_F(OptionTest, CustomParameters) {
    using namespace keys;
    struct Case {
        std::string before;
        std::vector<int> keys;
        std::string after, message;
    };
    // Escape empties the parameters, even those already set, and reports them as disabled. Typing
    // goes on at the end of the offered text, so " -c" turns "-k" into "-k -c", and Up accepts the
    // prompt just as Enter does.
    const std::vector<Case> cases = {
        {"", {'-', 'k', Enter}, "-k", "Custom Parameters: -k"},
        {"", {Enter}, "", "Custom Parameters Disabled"},
        {"-k", {Escape}, "", "Custom Parameters Disabled"},
        {"-k", {' ', '-', 'c', Up}, "-k -c", "Custom Parameters: -k -c"},
    };
    for (const auto& c : cases) {
        installHeadless();
        s.customParameters = c.before;
        scriptAll(c.keys);
        SetCustomParameters(s);
        EXPECT_EQ(s.customParameters, c.after);
        EXPECT_EQ(s.statusMessage, c.message);
    }
    EXPECT_EQ(screenRowText(23).substr(0, 44), "Note that these are not checked for validity");
    EXPECT_EQ(screenRowText(24).substr(0, 36), "Additional command line parameters: ");
}

TEST_F(OptionTest, SaveAsCopiesTheFigure) {
    // The command copies this file as it stands on disk, so each saving test has to write it
    // first.
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    scriptText("copy.txt");
    scriptKey(keys::Enter);
    SaveFigureAs(s);
    EXPECT_EQ(s.statusMessage, "Saved to copy.txt");
    EXPECT_EQ(mqltest::readFile(home / "copy.txt"), kFigure);
    EXPECT_EQ(screenRowText(23).substr(0, 27), "Save current FIGure to file");
    EXPECT_EQ(screenRowText(24).substr(0, 18), "File Name:copy.txt");

    // The name typed last is offered the next time.
    installHeadless();
    // Without this the first copy would satisfy the check below, and the command would stop to ask
    // about replacing it, with no key left to answer.
    std::filesystem::remove(home / "copy.txt");
    scriptKey(keys::Enter);
    SaveFigureAs(s);
    EXPECT_EQ(s.statusMessage, "Saved to copy.txt");
    EXPECT_EQ(mqltest::readFile(home / "copy.txt"), kFigure);
}

// A file of the user's under the name is replaced only on y.
TEST_F(OptionTest, SaveAsAsksBeforeReplacingAFile) {
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    std::filesystem::create_directory(home / "sub");
    struct Case {
        std::string name, onDisk; // as typed; the file it would write
        std::vector<int> answer;
        bool replaced;
        int bells;
        std::string asked; // the name in the question
    };
    // Only y or Y replaces. Enter is no answer: like 'x' it rings the bell and the question stays,
    // hence two bells before N. A name in another letter case means the file already there, and a
    // directory stands for FIGURE.TXT inside it, which is what the question then names.
    const std::vector<Case> cases = {
        {"notes.txt", "notes.txt", {'n'}, false, 0, "notes.txt"},
        {"notes.txt", "notes.txt", {keys::Escape}, false, 0, "notes.txt"},
        {"notes.txt", "notes.txt", {'x', keys::Enter, 'N'}, false, 2, "notes.txt"},
        {"notes.txt", "notes.txt", {'y'}, true, 0, "notes.txt"},
        {"NOTES.TXT", "notes.txt", {'Y'}, true, 0, "NOTES.TXT"}, // any letter case
        {"sub", "sub/FIGURE.TXT", {'n'}, false, 0, "sub/FIGURE.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.answer.front()));
        installHeadless();
        // Written again for every case, because an earlier y has put the FIGure in its place.
        mqltest::writeFile(home / c.onDisk, "the user's notes\n");
        s.saveAsName = c.name;
        scriptKey(keys::Enter);
        scriptAll(c.answer);
        SaveFigureAs(s);
        // The 30 are the characters after the name, including four blanks behind "(y/n)".
        EXPECT_EQ(screenRowText(24).substr(0, c.asked.size() + 30),
                  c.asked + " exists. Replace it? (y/n)    ");
        EXPECT_EQ(s.statusMessage, c.replaced ? "Saved to " + c.name : "Not saved");
        EXPECT_EQ(mqltest::readFile(home / c.onDisk), c.replaced ? kFigure : "the user's notes\n");
        EXPECT_EQ(headless().bells, c.bells);
        EXPECT_TRUE(headless().script.empty());
    }

    // FIGURE.TXT itself is refused without a question, as before.
    for (const std::string name : {"FIGURE.TXT", "figure.txt", "./FIGURE.TXT", "."}) {
        SCOPED_TRACE(name);
        installHeadless();
        s.saveAsName = name;
        scriptKey(keys::Enter);
        SaveFigureAs(s);
        EXPECT_EQ(screenRowText(24).find("Replace it?"), std::string::npos);
        EXPECT_EQ(s.statusMessage, "Could not save to " + name);
        EXPECT_EQ(mqltest::readFile(home / "FIGURE.TXT"), kFigure);
    }
}

// A save that cannot be finished (here a file-size limit stands in for a
// full disk) leaves the file it was to replace byte for byte; a link at the
// name is written through and stays a link.
TEST_F(OptionTest, SaveAsReplacesTheFileOnlyWhenWrittenWhole) {
    const std::string big(4096, 'x');
    mqltest::writeFile(home / "FIGURE.TXT", big + "\n");
    mqltest::writeFile(home / "copy.txt", "old figure\n");
    // The size limit holds for a whole process, and a lowered hard limit cannot be raised again
    // without privileges, so the save runs in a child. Its state is a copy, and the outcome comes
    // back as the exit code.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Going over the limit raises this signal, which would end the child; ignored, it lets the
        // write fail with an error that the command can report.
        signal(SIGXFSZ, SIG_IGN);
        // 1024 bytes against a FIGure of 4097, so the copy fails partway.
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        s.saveAsName = "copy.txt";
        scriptKey(keys::Enter);
        scriptKey('y');
        SaveFigureAs(s);
        // Leaves the child without returning to the test runner or running the fixture's clean-up,
        // which belong to the parent.
        _exit(s.statusMessage == "Could not save to copy.txt" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(mqltest::readFile(home / "copy.txt"), "old figure\n");
    // A failed save must take its scratch file away as well.
    for (const auto& e : fs::directory_iterator(home.path))
        EXPECT_EQ(e.path().filename().string().find(".mqlout"), std::string::npos) << e.path();

    // The target is relative and so is looked up beside the link. The new bytes must arrive in
    // copy.txt, which shows that the link was followed and not replaced by a file.
    fs::create_symlink("copy.txt", home / "link.txt");
    s.saveAsName = "link.txt";
    scriptKey(keys::Enter);
    scriptKey('y');
    SaveFigureAs(s);
    EXPECT_EQ(s.statusMessage, "Saved to link.txt");
    EXPECT_TRUE(fs::is_symlink(home / "link.txt"));
    EXPECT_EQ(mqltest::readFile(home / "copy.txt"), big + "\n");
}

TEST_F(OptionTest, SaveAsNameIsOneNameWhateverItHolds) {
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    // Blank, semicolon, dollar and > would each mean something to a shell; unquoted in a command
    // line, the name would send output to x.txt.
    const std::string name = "my fig;$HOME >x.txt";
    scriptText(name);
    scriptKey(keys::Enter);
    SaveFigureAs(s);
    EXPECT_EQ(s.statusMessage, "Saved to " + name);
    EXPECT_EQ(mqltest::readFile(home / name), kFigure);
    EXPECT_FALSE(mqltest::exists(home / "x.txt"));
}

TEST_F(OptionTest, SaveAsAsksAgainOnEmptyNameUpAndDown) {
    using namespace keys;
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    // An empty name asks again, and so do Up and Down, which keep what has been typed: a, then a
    // dot, then t give "a.t". An empty script shows that the last Enter was the one that saved.
    scriptAll({Enter, 'a', Up, '.', Down, 't', Enter});
    SaveFigureAs(s);
    EXPECT_EQ(s.saveAsName, "a.t");
    EXPECT_EQ(s.statusMessage, "Saved to a.t");
    EXPECT_EQ(headless().script.size(), 0u);
}

TEST_F(OptionTest, SaveAsEscapeCancelsAndForgetsTheName) {
    s.saveAsName = "old.txt";
    scriptKey(keys::Escape);
    SaveFigureAs(s);
    EXPECT_EQ(s.statusMessage, "Cancelled");
    EXPECT_EQ(s.saveAsName, "");
}

TEST_F(OptionTest, SaveAsReportsWhatWasNotSaved) {
    struct Case {
        bool figure;
        std::string name;
    };
    // The order matters: the first case needs FIGURE.TXT to be missing, and the second writes it
    // so that only the missing directory can be at fault.
    for (const auto& c : {Case{false, "copy.txt"}, Case{true, "no-such-dir/copy.txt"}}) {
        SCOPED_TRACE(c.name);
        installHeadless();
        if (c.figure) mqltest::writeFile(home / "FIGURE.TXT", kFigure);
        s.saveAsName = c.name;
        scriptKey(keys::Enter);
        SaveFigureAs(s);
        EXPECT_EQ(s.statusMessage, "Could not save to " + c.name);
        EXPECT_FALSE(mqltest::exists(home / "copy.txt"));
    }
}

TEST_F(OptionTest, EditorThatCannotBeFound) {
    s.textEditor = "no-such-editor-marqlab";
    OpenTextEditor(s);
    EXPECT_EQ(s.statusMessage, "The text editor specified in MARQLAB.INI could not be found.");

    s.statusMessage.clear();
    // An empty setting gets the same message as an unknown program.
    s.textEditor = "";
    OpenTextEditor(s);
    EXPECT_EQ(s.statusMessage, "The text editor specified in MARQLAB.INI could not be found.");

    // Found, but the system cannot start it (a script saved with CR LF).
    mqltest::writeFile(home / "crlfedit", "#!/bin/sh\r\nexit 0\r\n");
    // Executable, so the search finds it and only the start fails: the first line asks for an
    // interpreter whose name ends in a carriage return, and there is none.
    chmod((home / "crlfedit").c_str(), 0755);
    s.statusMessage.clear();
    s.textEditor = home / "crlfedit";
    OpenTextEditor(s);
    EXPECT_EQ(s.statusMessage, "The text editor specified in MARQLAB.INI could not be found.");
}

// DOS's edit where there is none: the user's editor, then Debian's, then vi.
TEST_F(OptionTest, EditorStandsInForAMissingEdit) {
    struct Case {
        const char* name;
        std::vector<std::string> programs; // fake programs on PATH
        const char* visual;
        const char* editor;
        const char* setting;
        const char* ran; // the log: program and words; "" when none ran
    };
    const Case cases[] = {
        {"EditItself", {"edit", "vis", "vi"}, "vis", "", "edit", "edit FIGURE.TXT"},
        {"Visual", {"vis", "ed2", "vi"}, "vis -a", "ed2", "edit", "vis -a FIGURE.TXT"},
        {"AnyCase", {"vis", "vi"}, "vis", "", "EDIT", "vis FIGURE.TXT"},
        {"VisualNotFound",
         {"ed2", "vi"},
         "nosuchvis",
         "ed2 \"-b c\"",
         "edit",
         "ed2 -b c FIGURE.TXT"},
        {"SensibleEditor", {"sensible-editor", "vi"}, "", "", "edit", "sensible-editor FIGURE.TXT"},
        {"Vi", {"vi"}, "", "nosuched", "edit", "vi FIGURE.TXT"},
        {"NoneAtAll", {}, "vis", "", "edit", ""},
        {"OtherSettingAsGiven", {"vis", "vi"}, "vis", "", "nano", ""},
    };
    const std::string bin = home / "bin";
    std::filesystem::create_directory(bin);
    // Only this directory is searched, so editors installed on the machine cannot take the place
    // of the fake ones.
    setenv("PATH", bin.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(bin);
        // Emptied and made anew under the same path, which keeps PATH valid while removing the
        // programs of the case before.
        std::filesystem::create_directory(bin);
        std::filesystem::remove(home / "ran.log");
        for (const std::string& p : c.programs)
            mqltest::fakeProgram(bin, p, "echo \"${0##*/}\" \"$@\" > '" + home / "ran.log" + "'");
        setenv("VISUAL", c.visual, 1);
        setenv("EDITOR", c.editor, 1);
        s.textEditor = c.setting;
        s.statusMessage.clear();
        // The result is true when no editor could be run, so it is expected exactly where the log
        // is to stay empty.
        const bool missing = RunTextEditor(s, "FIGURE.TXT");
        EXPECT_EQ(missing, *c.ran == '\0');
        EXPECT_EQ(mqltest::readFile(home / "ran.log"), *c.ran ? std::string(c.ran) + "\n" : "");
    }
}

TEST_F(OptionTest, EditorGetsTheTerminalItsWordsAndTheFile) {
    const std::string log = home / "args.log";
    // Each argument is logged in brackets on a line of its own, which shows where one ends: "[two
    // words]" is one argument, not two.
    std::string editor = mqltest::fakeProgram(
        home.path, "fake-edit", "for a in \"$@\"; do echo \"[$a]\"; done > '" + log + "'");
    s.textEditor = editor + " -x \"two words\"";
    // Opened from the main screen, the editor gets only the words of the setting. RunTextEditor
    // adds the file name as a last argument, kept whole although it has a blank.
    OpenTextEditor(s);
    EXPECT_EQ(s.statusMessage, "");
    EXPECT_EQ(mqltest::readFile(log), "[-x]\n[two words]\n");
    EXPECT_EQ(headless().programsWithTerminal, 1);

    EXPECT_FALSE(RunTextEditor(s, "my file.txt"));
    EXPECT_EQ(mqltest::readFile(log), "[-x]\n[two words]\n[my file.txt]\n");
    // After the editor the colours are 15 on 0, so a caller that wants the blue background has to
    // set it again.
    EXPECT_EQ(screen().fg, 15);
    EXPECT_EQ(screen().bg, 0);
}

TEST_F(OptionTest, SaveAsNeverOverwritesTheProgramsOwnFiles) {
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    // Read before any attempt, so that the comparison at the end is with the real content.
    const std::string ini = mqltest::readFile(home / "MARQLAB.INI");
    const std::string doc = mqltest::readFile(home / "MARQLAB.TXT");
    // The settings in use come from elsewhere, under a name of their own.
    mqltest::TempDir config;
    mqltest::writeFile(config / "settings", "fonts=fonts\n");
    s.configFile = config / "settings";
    s.documentationFile = "MARQLAB.TXT";
    std::filesystem::create_directory(home / "sub");
    // The same files are reached by other letter case, a leading "./", a full path and a detour
    // through sub, so comparing the typed text alone would not be enough. The last is the settings
    // file in use, protected although its name is not one of the program's usual ones.
    for (const std::string& name : std::vector<std::string>{
             "MARQLAB.TXT", "marqlab.ini", "./MARQLAB.INI", home / "marqlab.txt",
             "sub/../MARQLAB.TXT", config / "settings"}) {
        SCOPED_TRACE(name);
        installHeadless();
        s.saveAsName = name;
        scriptKey(keys::Enter);
        SaveFigureAs(s);
        EXPECT_EQ(s.statusMessage, "Could not save to " + name);
    }
    EXPECT_EQ(mqltest::readFile(home / "MARQLAB.INI"), ini);
    EXPECT_EQ(mqltest::readFile(home / "MARQLAB.TXT"), doc);
    EXPECT_EQ(mqltest::readFile(config / "settings"), "fonts=fonts\n");
}

TEST_F(OptionTest, SaveAsNulDiscardsTheCopy) {
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    // The DOS null device, in any letter case and with or without its colon: the save reports
    // success and makes no file of that name.
    for (std::string name : {"NUL", "nul", "Nul:"}) {
        SCOPED_TRACE(name);
        installHeadless();
        s.saveAsName = name;
        scriptKey(keys::Enter);
        SaveFigureAs(s);
        EXPECT_EQ(s.statusMessage, "Saved to " + name);
        EXPECT_FALSE(mqltest::exists(home / name));
    }
}

TEST_F(OptionTest, SaveAsNameReachesTheFileSystemInTheLocalesEncoding) {
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    scriptText("cr\x8Ame.txt"); // "crème.txt" as typed: code page 437
    scriptKey(keys::Enter);
    SaveFigureAs(s);
    EXPECT_EQ(s.statusMessage, "Saved to cr\u00E8me.txt");
    // Byte 8A in code page 437 is e with a grave accent, which is C3 A8 in UTF-8. The file must
    // carry the two bytes, and none may exist under the single one.
    EXPECT_EQ(mqltest::readFile(home / "cr\xC3\xA8me.txt"), kFigure);
    EXPECT_FALSE(mqltest::exists(home / "cr\x8Ame.txt"));
}

TEST_F(OptionTest, SaveAsOntoAFifoIsRefusedWithoutBlocking) {
    alarm(20); // a blocking open ends the test as a failure
    mqltest::writeFile(home / "FIGURE.TXT", kFigure);
    // Opening a FIFO for writing waits for a reader, and none comes here, so the command has to
    // turn it down without such an open.
    ASSERT_EQ(mkfifo((home / "pipe").c_str(), 0600), 0);
    s.saveAsName = "pipe";
    scriptKey(keys::Enter);
    SaveFigureAs(s);
    // Cancelled before the checks; left running, the alarm would end the whole test program during
    // a later test.
    alarm(0);
    EXPECT_EQ(s.statusMessage, "Could not save to pipe");
}
