/*
 * Runs the program's start-up in process on a headless terminal and checks what it prints, what
 * state it hands to the command loop and what it leaves on disk. A typical test makes a Home,
 * which becomes the current directory, changes files or environment variables, and installs a
 * fresh backend before the run, because printed() and screenText() read the backend in place. Runs
 * that end by themselves go through runMarqueelab and are judged by its status. Runs that reach
 * the command loop find no scripted key and throw ScriptExhausted; the AppState given to StartUp
 * outlives the throw and can then be examined.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "mainscreen/credits.hpp"
#include "pc/code_page.hpp"
#include "pc/screen.hpp"
#include "startup/startup.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using mqltest::printed;
namespace fs = std::filesystem;

namespace {

// The box the version switch is expected to print. It is built from kAuthorEmail, so a changed
// address needs no change in the tests.
std::string versionBox() {
    std::string email = kAuthorEmail;
    // The 39 columns between the bars, less the address. An odd remainder puts the extra blank on
    // the right: 20 characters leave 19, split 9 and 10. The address must not be longer than 39,
    // as the subtraction is unsigned and would wrap.
    std::size_t room = 39 - email.size();
    return ".---------------------------------------.\n"
           "|   Marqueelab v1.15 By Brackenmoorly   |\n"
           "|" +
           std::string(room / 2, ' ') + email + std::string(room - room / 2, ' ') +
           "|\n"
           "`---------------------------------------'\n";
}

// Command tails that must print the version box and end the run.
class VersionSwitch : public ::testing::TestWithParam<const char*> {};
// Command tails that resemble a switch but must lead to an ordinary start.
class OtherTail : public ::testing::TestWithParam<const char*> {};

// FIGlet as the settings name it, looking for its control files where
// there are none (utf8.flc among them); otherwise the real one.
void figletWithoutControlFiles(const mqltest::Home& home) {
    // The answer 20205 stands for version 2.2.5, so only the directory given for -I2 differs from
    // the real program. The script is called figlet.exe and runs figlet from the PATH, so it does
    // not call itself.
    mqltest::fakeProgram(home.path, "figlet.exe",
                         "case \"$1\" in -I1) echo 20205;; -I2) echo /nowhere;; "
                         "*) exec figlet \"$@\";; esac");
}

} // namespace

// Checks the expected text itself, as the tests below compare the program's output with it: 1 + 39
// + 1 columns a line, whatever the length of the address.
TEST(StartUp, VersionBoxLinesAre41Wide) {
    std::string box = versionBox();
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = box.find('\n', start);
        EXPECT_EQ(end - start, 41u) << box.substr(start, end - start);
        start = end + 1;
    }
}

// Without MARQLAB.INI and without FIGlet: nothing is looked at before the switch.
TEST_P(VersionSwitch, PrintsTheBoxAndEnds) {
    // An empty string makes Home write no settings file. Home must come before the setenv calls:
    // it saves PATH when made and puts it back at the end.
    mqltest::Home home("");
    setenv("PATH", "/nonexistent", 1);
    auto& h = mql::pc::installHeadless();
    EXPECT_EQ(runMarqueelab(GetParam()), 0);
    EXPECT_EQ(printed(), versionBox() + "   Please see MARQLAB.TXT for more info\n\n");
    EXPECT_FALSE(mqltest::exists(home.workspace()));
    EXPECT_FALSE(mqltest::exists(home / "MARQLAB.INI"));
    EXPECT_EQ(h.bells, 0);
}

// Leading blanks and upper or lower case make no difference. A trailing blank does: "-V " is among
// the tails of OtherTail.
INSTANTIATE_TEST_SUITE_P(StartUp, VersionSwitch,
                         ::testing::Values("-V", "-v", "/V", "/v", "/?", "-?", "  /?", "  -v",
                                           "--version", "--Version"));

// Help needs no workspace: with its base unusable, no notice comes before
// the usage, and nothing else is looked at.
TEST(StartUp, HelpGivesUsageOptionsFilesAndEnvironment) {
    for (const char* tail : {"--help", "--Help", "-h", "  -H"}) {
        SCOPED_TRACE(tail);
        mqltest::Home home("");
        mqltest::writeFile(home / "not-a-directory", "");
        // TEMP names a regular file, below which no directory can be made. Home restores the
        // variable at the end of each pass.
        setenv("TEMP", (home / "not-a-directory").c_str(), 1);
        setenv("PATH", "/nonexistent", 1);
        auto& h = mql::pc::installHeadless();
        EXPECT_EQ(runMarqueelab(tail), 0);
        const std::string text = printed();
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with the usage line.
        EXPECT_EQ(text.rfind("Usage: marqlab [-v | --version | -h | --help]\n", 0), 0u) << text;
        for (const char* needed :
             {"\nOptions:\n", "  -v, --version ", "  -h, --help ", "\nFiles:\n", "MARQLAB.INI",
              "~/.config/marqlab/", "MARQLAB.TXT", "FIGURE.TXT", "COMMENT.TXT", "\nEnvironment:\n",
              "TMPDIR", "XDG_CONFIG_HOME", "VISUAL", "MARQLAB_NOMOUSE", "MARQLAB_NOCLIPBOARD",
              "UTF-8", "metaSendsEscape", "man marqlab"})
            EXPECT_NE(text.find(needed), std::string::npos) << needed;
        EXPECT_EQ(text.find("ERROR!"), std::string::npos) << text;
        // At most 79 bytes a line, so that no line fills or wraps an 80-column terminal. Text
        // after the last line end is not measured.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
            EXPECT_LT(end - start, 80u) << text.substr(start, end - start);
        EXPECT_FALSE(mqltest::exists(home / "MARQLAB.INI"));
        EXPECT_EQ(h.bells, 0);
    }
}

// ScriptExhausted shows that the command loop was reached and asked for a key. It passes through
// runMarqueelab because it is not a std::exception.
TEST_P(OtherTail, StartsNormally) {
    mqltest::Home home;
    mql::pc::installHeadless();
    EXPECT_THROW(runMarqueelab(GetParam()), mql::pc::ScriptExhausted);
    EXPECT_EQ(printed().find("Please see"), std::string::npos);
    EXPECT_NE(printed().find("FIGlet version 2.2.5"), std::string::npos);
}

// Near misses: no tail at all, text after the switch, a trailing blank, a missing or single dash,
// and a longer word that begins with a valid one.
INSTANTIATE_TEST_SUITE_P(StartUp, OtherTail,
                         ::testing::Values("", "/V x", "-x", "-V ", "v", "--versions", "-- help",
                                           "-h x", "-help"));

TEST(StartUp, StateWhenTheCommandLoopTakesOver) {
    // Odd values on purpose: "Nope" and "0" must turn a switch off, while "maybe" leaves it on.
    // The fonts key is missing, so its default is tested as well.
    mqltest::Home home("figlet=figlet.exe\ntexteditor=nano -w\nscrollview=Nope\n"
                       "autoprevview=maybe\nautofileview=0\n");
    mql::pc::installHeadless();
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);

    // The whole line-mode output is compared, so any additional notice during a normal start fails
    // here.
    EXPECT_EQ(printed(), "FIGlet version 2.2.5\n");
    EXPECT_EQ(s.versionText, "1.15");
    EXPECT_EQ(s.quips[0], "We interrupt this program to be generally annoying and irritating.");
    EXPECT_EQ(s.quips[4], "Can't load BREAKFAST.SYS. Cereal Port Failure.");
    EXPECT_EQ(s.quips[9], "I always wanted to be somebody, but I should have been more specific.");
    EXPECT_TRUE(s.mousePresent);
    EXPECT_EQ(s.startDirectory, home.path);
    EXPECT_EQ(s.workspaceDir, home.workspace() + "/");
    EXPECT_TRUE(fs::is_directory(home.workspace()));
    // Start-up leaves this directory while it deals with the fonts and has to be back before the
    // command loop, since relative names such as fonts/standard are taken from here.
    EXPECT_EQ(fs::current_path(), fs::path(home.path));
    EXPECT_EQ(s.figletProgram, "figlet.exe");
    EXPECT_EQ(s.textEditor, "nano -w");
    EXPECT_EQ(s.fontsDirectory, "fonts");
    EXPECT_EQ(s.figletVersion, "2.2.5");
    EXPECT_FALSE(s.scrollView);
    EXPECT_TRUE(s.autoPrevView);
    EXPECT_FALSE(s.autoFileView);
    EXPECT_FALSE(s.fontSample); // a settings file without the key: the chooser as it was
    // The loop's first redraw has shown the welcome and emptied the message.
    EXPECT_NE(mql::pc::screenText().find("Welcome to Marqueelab!"), std::string::npos);
    EXPECT_EQ(s.outputWidth, 80);
    EXPECT_TRUE(s.figureChanged);
    EXPECT_EQ(s.scrollColumn, 1);
    EXPECT_EQ(s.scrollLine, 1);
    EXPECT_TRUE(s.customParameters.empty());
    EXPECT_EQ(s.commentStyle, "//");
    // An assertion that ends the test, because the next lines index the catalogue with fontIndex
    // and must not do so when it is empty.
    ASSERT_GT(fontCount(s.fonts), 5);
    EXPECT_EQ(s.fonts.entries[s.fontIndex].displayName, "standard");
    EXPECT_EQ(s.fonts.entries[s.fontIndex].fontPath, "fonts/standard");
    for (const char* scratch : {"FLFLIST.TMP", "FIGCHK.TMP", "figcd.tmp", "mqlco.tmp"})
        EXPECT_FALSE(mqltest::exists(home.workspace() + "/" + scratch)) << scratch;
    // Keys the file does not have: FIGlet is run and sent what it always was.
    EXPECT_EQ(s.utf8ControlFile, "");
    EXPECT_FALSE(s.tlfFonts);
    EXPECT_TRUE(s.fontDirectories.empty());
}

// utf8=yes finds FIGlet's utf8.flc; without it the switch acts as no and
// the welcome says so, once.
TEST(StartUp, Utf8SwitchNeedsFigletsControlFile) {
    // kDefaultIni ends with a line end, so further keys can simply be appended.
    const std::string settings = std::string(mqltest::kDefaultIni) + "utf8=yes\ntlffonts=yes\n";
    {
        // First pass, with the real FIGlet. The block ends this Home, and so restores the current
        // directory, before the second one is made.
        mqltest::Home home(settings);
        mql::pc::installHeadless();
        AppState s;
        EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
        EXPECT_EQ(s.utf8ControlFile, "/usr/share/figlet/utf8.flc");
        EXPECT_TRUE(s.tlfFonts);
        EXPECT_EQ(mql::pc::screenText().find("utf8.flc"), std::string::npos);
    }
    mqltest::Home home(settings);
    figletWithoutControlFiles(home);
    mql::pc::installHeadless();
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
    EXPECT_EQ(s.utf8ControlFile, "");
    const std::string text = mql::pc::screenText();
    const std::string notice =
        "utf8=yes, but FIGlet has no utf8.flc: text goes to it in ISO 8859-1.";
    // Must hold before the next check: with the notice absent both searches would return npos and
    // compare equal.
    ASSERT_NE(text.find(notice), std::string::npos) << text;
    // The first and the last occurrence are the same one, so the notice is shown exactly once.
    EXPECT_EQ(text.find(notice), text.rfind(notice));
}

// Both settings wrong: the welcome and each complaint on a row of its own.
TEST(StartUp, TwoComplaintsTakeTheTwoRowsUnderTheWelcome) {
    mqltest::Home home(std::string(mqltest::kDefaultIni) + "utf8=yes\ncolour=purple\n");
    figletWithoutControlFiles(home);
    mql::pc::installHeadless();
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
    // Cuts trailing blanks. On a blank row find_last_not_of returns npos, npos + 1 wraps to 0, and
    // the result is an empty string.
    auto row = [](int r) {
        std::string text = mql::pc::screenRowText(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    // The order is fixed too: the complaint about the colour comes before the one about utf8.
    EXPECT_EQ(row(23), "Welcome to Marqueelab!");
    EXPECT_EQ(row(24), "colour= in MARQLAB.INI is not a colour recipe: none used");
    EXPECT_EQ(row(25), "utf8=yes, but FIGlet has no utf8.flc: text goes to it in ISO 8859-1.");
}

// The other side of the tests with the key missing or empty, which expect the sample to be off.
TEST(StartUp, FontSampleIsOnWhenTheSettingsSaySo) {
    mqltest::Home home(std::string(mqltest::kDefaultIni) + "fontsample=yes\n");
    mql::pc::installHeadless();
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
    EXPECT_TRUE(s.fontSample);
}

TEST(StartUp, ColourRecipeFromTheSettingsAndABadOneIsSaid) {
    // A good recipe, a bad one and none at all. Only the bad one may cause a complaint; a missing
    // key is silent.
    for (const char* ini : {"colour=Bright Red on blue\n", "colour=purple\n", ""}) {
        SCOPED_TRACE(ini);
        mqltest::Home home(std::string(mqltest::kDefaultIni) + ini);
        mql::pc::installHeadless();
        AppState s;
        EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
        const bool good = std::string(ini).find("Bright") != std::string::npos;
        // A good recipe is kept as written, capitals included; a bad one leaves the same empty
        // string as a missing key.
        EXPECT_EQ(s.colourRecipe, good ? "Bright Red on blue" : "");
        // The first redraw has shown the welcome, and under it what was wrong.
        const std::string screen = mql::pc::screenText();
        EXPECT_NE(screen.find("Welcome to Marqueelab!"), std::string::npos);
        // Compares two truth values, so it fails both when the complaint is missing for purple and
        // when it appears in the other two cases.
        EXPECT_EQ(screen.find("colour= in MARQLAB.INI is not a colour recipe: none used") !=
                      std::string::npos,
                  std::string(ini) == "colour=purple\n");
    }
}

// viewlines: a whole number of lines; missing or anything else, 400.
TEST(StartUp, ViewLinesFromTheSettings) {
    // Blanks around the number are allowed, other characters are not. The two large values differ:
    // 999999999 is read as a number and capped at 1000000, while 99999999999 is beyond a 32-bit
    // int and falls back to 400.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 400},
        {"100000", 100000},
        {" 25 ", 25},
        {"1", 1},
        {"0", 400},
        {"-5", 400},
        {"12x", 400},
        {"1e5", 400},
        {"99999999999", 400},
        {"999999999", 1000000},
    };
    for (const auto& [value, lines] : cases)
        EXPECT_EQ(viewLinesOf(value), lines) << value;
    // The table tests the conversion alone; these two starts show that the key, present or
    // missing, reaches the state.
    mqltest::Home home(std::string(mqltest::kDefaultIni) + "viewlines=1234\n");
    mql::pc::installHeadless();
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
    EXPECT_EQ(s.viewLines, 1234);
    // Made while the first Home still exists. They are destroyed in reverse order, so the current
    // directory goes back to the first home and then to the original one.
    mqltest::Home plain;
    mql::pc::installHeadless();
    AppState d;
    EXPECT_THROW(StartUp(d, ""), mql::pc::ScriptExhausted);
    EXPECT_EQ(d.viewLines, 400);
}

// A key with nothing after the equals sign counts as missing. The three view switches are not in
// the file at all and must be on.
TEST(StartUp, EmptySettingsTakeDefaults) {
    mqltest::Home home("figlet=\ntexteditor=\nfonts=\nfontsample=\n");
    mql::pc::installHeadless();
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
    EXPECT_FALSE(s.fontSample);
    EXPECT_EQ(s.figletProgram, "figlet.exe");
    EXPECT_EQ(s.textEditor, "edit");
    EXPECT_EQ(s.fontsDirectory, "fonts");
    EXPECT_TRUE(s.scrollView && s.autoPrevView && s.autoFileView);
}

TEST(StartUp, WithoutMouse) {
    mqltest::Home home;
    // Has to be set before StartUp runs, which is when the backend is asked for a mouse.
    mql::pc::installHeadless().mouse = false;
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
    EXPECT_FALSE(s.mousePresent);
}

TEST(StartUp, LeftoverWorkspaceIsReusedAndRemovedAtTheEnd) {
    mqltest::Home home;
    // Made by hand as an earlier run would leave it, with the same owner-only mode that
    // startedState gives a workspace. The text in the file shows later whether a run touched it.
    fs::create_directory(home.workspace());
    chmod(home.workspace().c_str(), 0700);
    mqltest::writeFile(home.workspace() + "/mqltext.txt", "old run\n");
    // The version makes no workspace: the leftover is not even looked at.
    mql::pc::installHeadless();
    EXPECT_EQ(runMarqueelab("-v"), 0);
    EXPECT_EQ(printed(), versionBox() + "   Please see MARQLAB.TXT for more info\n\n");
    EXPECT_EQ(mqltest::readFile(home.workspace() + "/mqltext.txt"), "old run\n");
    // A start ended by EndRun (here the documentation check) takes it and removes it.
    fs::rename(home / "MARQLAB.TXT", home / "elsewhere.txt");
    // A new backend, so the second run starts with an empty transcript and an empty script.
    mql::pc::installHeadless();
    EXPECT_EQ(runMarqueelab(""), 0);
    EXPECT_FALSE(mqltest::exists(home.workspace()));
    // Not only the workspace is gone: nothing else may remain beside it in the temporary
    // directory.
    EXPECT_TRUE(fs::is_empty(home / "tmp"));
}

TEST(StartUp, VersionAndHelpMakeNoWorkspace) {
    for (const char* tail : {"-v", "--version", "/?", "--help", "-h"}) {
        SCOPED_TRACE(tail);
        mqltest::Home home;
        // A base that cannot hold one would print the workspace notice.
        fs::remove(home / "tmp");
        // A regular file takes the place of the directory. Its text is read back at the end to
        // show that the run left it alone.
        mqltest::writeFile(home / "tmp", "in the way");
        setenv("TEMP", (home / "tmp").c_str(), 1);
        mql::pc::installHeadless();
        EXPECT_EQ(runMarqueelab(tail), 0);
        EXPECT_EQ(printed().find("ERROR!"), std::string::npos);
        EXPECT_EQ(mqltest::readFile(home / "tmp"), "in the way");
    }
}

TEST(StartUp, DocumentationCheck) {
    // The empty string stands for a missing file, as nothing is written for it below. The other
    // two are files that exist but do not hold the program's own text.
    for (const char* content : {"", "Some other program's manual\n", "\n"}) {
        SCOPED_TRACE(content);
        mqltest::Home home;
        fs::remove(home / "MARQLAB.TXT");
        if (*content) mqltest::writeFile(home / "MARQLAB.TXT", content);
        mql::pc::installHeadless();
        // The run ends with status 0 even though the documentation is refused.
        EXPECT_EQ(runMarqueelab(""), 0);
        // FIGlet's version line comes first, so the check is made after FIGlet was asked for its
        // version, and by then a workspace may exist that has to be removed.
        EXPECT_EQ(printed(),
                  "FIGlet version 2.2.5\n"
                  "MARQLAB.TXT, the documentation, is missing or is not Marqueelab's own.\n"
                  "Please restore it from the distribution.\n\n");
        EXPECT_FALSE(mql::pc::screen().fullScreen);
        EXPECT_FALSE(mqltest::exists(home.workspace()));
    }
}

TEST(StartUp, DocumentationFoundInAnyCaseAndWithCrLf) {
    mqltest::Home home;
    std::string doc = mqltest::readFile(home / "MARQLAB.TXT");
    // The original name has to go, so that only the lower-case file can satisfy the check.
    fs::remove(home / "MARQLAB.TXT");
    std::string crlf;
    for (char c : doc) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    mqltest::writeFile(home / "marqlab.txt", crlf);
    mql::pc::installHeadless();
    AppState s;
    // Reaching the command loop is the proof: a refused document would have ended the run before
    // it.
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
}

TEST(StartUp, DocumentationIsShortEnoughForTheViewer) {
    // Taken from the source tree, so no Home is needed.
    std::string doc = mqltest::readFile(std::string(MARQLAB_SOURCE_DIR) + "/MARQLAB.TXT");
    std::size_t lines = 0, start = 0;
    while (start < doc.size()) {
        std::size_t end = doc.find('\n', start);
        // A last line without a line end is still measured and counted.
        if (end == std::string::npos) end = doc.size();
        EXPECT_LE(end - start, 80u) << "line " << lines + 1;
        ++lines;
        start = end + 1;
    }
    // Read whole in the viewer with the settings we ship.
    const std::string ini =
        mqltest::readFile(std::string(MARQLAB_SOURCE_DIR) + "/scripts/write_ini.cmake");
    const std::size_t at = ini.find("viewlines=");
    ASSERT_NE(at, std::string::npos);
    // The offset 10 is the length of "viewlines=", and stoul stops at the first character after
    // the digits.
    EXPECT_LE(lines, std::stoul(ini.substr(at + 10)));
    for (const char* needed : {"MARQLAB_NOMOUSE", "marqlab-keys", "FIGURE.TXT", "FILEFIG.TXT",
                               "PREV.TXT", "mqltemp", "TMPDIR", "XDG_RUNTIME_DIR", "autofileview"})
        EXPECT_NE(doc.find(needed), std::string::npos) << needed;
}

// A failure with no handler of its own stops the run: terminal first, then
// one line naming it; the workspace stays for the next start.
TEST(StartUp, UnguardedFailureStopsWithStatusOne) {
    mqltest::Home home;
    // The start directory goes away behind the program's back (the version
    // query is the moment): start-up cannot return to it after the fonts.
    std::string fig =
        mqltest::fakeProgram(home.path, "movingfig", "mv \"$PWD\" \"$PWD.gone\"; echo 20100");
    // Replaces the default settings. The path is absolute, so it does not depend on the current
    // directory.
    mqltest::writeFile(home / "MARQLAB.INI", "figlet=" + fig + "\n");
    auto& h = mql::pc::installHeadless();
    ::testing::internal::CaptureStderr();
    int rc = runMarqueelab("");
    std::string err = ::testing::internal::GetCapturedStderr();
    // Put back before the checks: the workspace is looked for under the old path, and Home removes
    // only that path at the end.
    fs::rename(home.path + ".gone", home.path);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(h.finished);
    EXPECT_EQ(err.rfind("Marqueelab stopped: ", 0), 0u) << err;
    EXPECT_NE(err.find("start directory"), std::string::npos) << err;
    // Exactly one line end, so the failure is told in a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_TRUE(fs::is_directory(home.workspace()));
}

// The line goes out after the terminal is given back: a directory name in it
// is shown by the screen's rule, so it can send the terminal no sequence.
TEST(StartUp, TheStoppedLineSendsNoControlToTheTerminal) {
    mqltest::Home home;
    // Holds a complete title sequence, ESC ]0; to BEL, and the two UTF-8 bytes of U+009B, which
    // terminals may take as ESC [. So both C0 and C1 controls are tried. The literal is split
    // because \x9b2 would be read as one hexadecimal escape.
    const std::string name = "sd\x1b]0;pwned-dir\x07\xc2\x9b"
                             "2J";
    const std::string dir = home / name;
    // A second start directory inside the home, given by hand what start-up needs: fonts,
    // documentation and settings.
    fs::create_directory(dir);
    fs::create_directory_symlink("/usr/share/figlet", dir + "/fonts");
    fs::copy_file(home / "MARQLAB.TXT", dir + "/MARQLAB.TXT");
    // The script lies in the home, outside the directory it renames. That directory need not be
    // renamed back, since its new name is still inside the home and is removed with it.
    std::string fig =
        mqltest::fakeProgram(home.path, "movingfig", "mv \"$PWD\" \"$PWD.gone\"; echo 20100");
    mqltest::writeFile(dir + "/MARQLAB.INI", "figlet=" + fig + "\n");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    mql::pc::installHeadless();
    ::testing::internal::CaptureStderr();
    int rc = runMarqueelab("");
    std::string err = ::testing::internal::GetCapturedStderr();
    // The failed start may leave the process in a directory that was renamed, so the test returns
    // to a known one before going on.
    ASSERT_EQ(chdir(home.path.c_str()), 0);
    EXPECT_EQ(rc, 1);
    // The readable part of the name must survive. Otherwise the checks below could pass on a line
    // that does not contain the name.
    EXPECT_NE(err.find("pwned-dir"), std::string::npos) << err;
    // No ESC, BEL or other C0 control but the line end, no C1, no stray byte.
    for (size_t i = 0; i < err.size();) {
        mql::pc::Utf8Char u = mql::pc::decodeUtf8(std::string_view(err).substr(i));
        ASSERT_EQ(u.status, mql::pc::Utf8Char::Whole) << err;
        // Tested by character, not by byte, because the bytes 0x80 to 0x9f also occur inside
        // ordinary UTF-8 characters. U+009B, for example, falls between 0x80 and 0xa0 and fails.
        EXPECT_TRUE(u.cp == '\n' || (u.cp >= 0x20 && u.cp != 0x7f && (u.cp < 0x80 || u.cp >= 0xa0)))
            << err;
        i += u.length;
    }
}
