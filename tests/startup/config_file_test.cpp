/*
 * Checks how settings are read from the INI file, where that file is looked for, and what start-up
 * does when it is absent, blocked or too long. Tests that touch files build a mqltest::Home, which
 * serves as the current directory, then call the settings functions directly or run start-up on a
 * headless console. Keys are scripted after installHeadless and before the run; printed text and
 * bell counts are read afterwards. A run that gets past start-up ends in ScriptExhausted once it
 * wants a key nobody scripted, so several tests expect that exception as the sign of success.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "os/paths.hpp"
#include "os/program_lookup.hpp"
#include "pc/keyboard.hpp"
#include "startup/config_file.hpp"
#include "startup/startup.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using mqltest::printed;
namespace fs = std::filesystem;

namespace {

struct LookupCase {
    const char* name;
    const char* ini;
    const char* key;
    const char* expected;
};

// Line ends and commas both close an item, and an item without an equals sign is dropped:
// "texteditor=edit,fonts=late" gives texteditor "edit" and fonts "late", while the "/h" of
// "edit,/h" sets nothing. The key runs up to the first equals sign, so "fonts = /srv/fonts" sets a
// key that ends in a blank and a lookup of "fonts" misses it. The byte order mark literals are
// split before "fonts" because f is a hex digit and would be drawn into the \xBF escape.
const LookupCase kLookups[] = {
    {"DefaultFonts", mqltest::kDefaultIni, "fonts", "fonts"},
    {"DefaultFiglet", mqltest::kDefaultIni, "figlet", "figlet.exe"},
    {"DefaultEditor", mqltest::kDefaultIni, "texteditor", "edit"},
    {"DefaultSwitch", mqltest::kDefaultIni, "autofileview", "yes"},
    {"KeyAnyCaseValueKeepsCase", "Figlet=c:\\figlet\\Figlet.exe\n", "figlet",
     "c:\\figlet\\Figlet.exe"},
    {"CapitalKeyAsked", "scrollview=Nope\n", "SCROLLVIEW", "Nope"},
    {"LaterLineWins", "fonts=one\nfonts=two\n", "fonts", "two"},
    {"BlanksBelongToKey", "fonts = /srv/fonts\n", "fonts", ""},
    {"BlankAfterEqualsStays", "scrollview= no\n", "scrollview", " no"},
    {"LeadingBlanksSkipped", "   fonts=lead\n", "fonts", "lead"},
    {"EqualsInValue", "texteditor=vi -c=x\n", "texteditor", "vi -c=x"},
    {"BlankLineSkipped", "fonts=a\n\nfiglet=b\n", "figlet", "b"},
    {"BlankLineAtEndSkipped", "fonts=a\nfiglet=b\n\n", "fonts", "a"},
    {"CommaStartsItemWithoutEquals", "texteditor=edit,/h\nfonts=x\n", "fonts", "x"},
    {"CommaCutsValue", "texteditor=edit,/h\n", "texteditor", "edit"},
    {"ItemAfterCommaIsSetting", "texteditor=edit,fonts=late\n", "fonts", "late"},
    {"CrLfLineEnds", "fonts=dos\r\nfiglet=fig\r\n", "fonts", "dos"},
    {"AbsentKey", "fonts=a\n", "texteditor", ""},
    {"ByteOrderMarkBeforeFirstLine",
     "\xEF\xBB\xBF"
     "fonts=marked\r\nfiglet=f\r\n",
     "fonts", "marked"},
    {"ByteOrderMarkOnlyAtTheStart",
     "fonts=a\n\xEF\xBB\xBF"
     "fonts=b\n",
     "fonts", "a"},
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// LookupCase; a failure then shows the case name instead of raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class Lookup : public ::testing::TestWithParam<LookupCase> {};

} // namespace

TEST_P(Lookup, Value) {
    mqltest::Home home(GetParam().ini);
    // Home stores the text as MARQLAB.INI while the lookup asks for marqlab.ini, so the cases also
    // rely on file names being matched without regard to case.
    EXPECT_EQ(LookupSetting(GetParam().key, ReadSettings("marqlab.ini")), GetParam().expected);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(ConfigFile, Lookup, ::testing::ValuesIn(kLookups),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConfigFile, LookupFindsLowerCaseFileAndAnswersEmptyWithoutOne) {
    mqltest::Home home("");
    EXPECT_EQ(LookupSetting("fonts", ReadSettings("marqlab.ini")), "");
    mqltest::writeFile(home / "marqlab.ini", "fonts=lower\n");
    // ReadSettings goes back to the disk on this call, so a file written since the last one is
    // seen.
    EXPECT_EQ(LookupSetting("fonts", ReadSettings("marqlab.ini")), "lower");
}

TEST(ConfigFile, YesNoWords) {
    // Unknown words count as yes; the ones taken as no below start with n, N, 0 or f. A leading
    // blank is not skipped, so "scrollview= no", whose value keeps its blank, turns the setting
    // on.
    for (const char* yes : {"YES", "y", "1", "True", "yep", "-1", "", "maybe", " no", "banana"})
        EXPECT_TRUE(ParseYesNo(yes)) << yes;
    for (const char* no : {"NO", "n", "0", "false", "Nope", "NOPE"})
        EXPECT_FALSE(ParseYesNo(no)) << no;
}

TEST(ConfigFile, AskYesNoBeepsAtOtherKeys) {
    auto& h = mql::pc::installHeadless();
    mql::pc::scriptKeys({mql::pc::keys::Enter, 'x', mql::pc::keys::AltF, 'Y'});
    EXPECT_TRUE(AskYesNo());
    // Enter, x and Alt-F each ring once and the question stays open until Y. The count is not
    // reset between questions, so the q that follows brings it to 4.
    EXPECT_EQ(h.bells, 3);
    mql::pc::scriptKeys({'q', 'n'});
    EXPECT_FALSE(AskYesNo());
    EXPECT_EQ(h.bells, 4);
}

namespace {

// Compared character for character with the printed text, including the backquote in "can`t",
// which other tests also search for to prove that the dialogue did not appear.
const std::string kDialogue = "I can`t find MARQLAB.INI, this program's setup file.\n"
                              "It should have come with the distribution, and needs\n"
                              "to be in the current directory.\n"
                              "\n"
                              "Shall I create one using the internal defaults? (y/n)\n";

struct DialogueCase {
    const char* name;
    // Codes rather than characters, since special keys such as Enter are scripted too. The last
    // one must be a y or n, or the question would run out of keys.
    std::vector<int> keys;
    bool created;
    int bells;
};

void PrintTo(const DialogueCase& c, std::ostream* os) {
    *os << c.name;
}

class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

} // namespace

TEST_P(Dialogue, EndsEitherWay) {
    const auto& c = GetParam();
    mqltest::Home home("");
    auto& h = mql::pc::installHeadless();
    for (int k : c.keys)
        mql::pc::scriptKey(k);
    // Both answers end the run normally with 0: even after creating the file, the program stops
    // and asks to be started again instead of going on with the defaults.
    EXPECT_EQ(runMarqueelab(""), 0);
    EXPECT_EQ(h.bells, c.bells);
    EXPECT_FALSE(mqltest::exists(home.workspace()));
    if (c.created) {
        EXPECT_EQ(printed(), kDialogue + "MARQLAB.INI was created in the current directory.\n\n"
                                         "Please run Marqueelab again so that it may read the new "
                                         "INI file.\n\n");
        // Made under the name it announces, in capitals.
        std::vector<std::string> names;
        // Listing the directory gives the names exactly as stored, which a lookup that ignores
        // case could not tell apart.
        for (const auto& e : fs::directory_iterator(home.path))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        EXPECT_NE(std::find(names.begin(), names.end(), "MARQLAB.INI"), names.end());
        EXPECT_EQ(std::find(names.begin(), names.end(), "marqlab.ini"), names.end());
        EXPECT_EQ(mqltest::readFile(home / "MARQLAB.INI"), mqltest::kDefaultIni);
    } else {
        EXPECT_EQ(printed(), kDialogue + "If you want to create one manally, please see "
                                         "the MARQLAB.TXT file.\n\n");
        EXPECT_FALSE(mqltest::exists(home / "MARQLAB.INI"));
    }
}

INSTANTIATE_TEST_SUITE_P(ConfigFile, Dialogue,
                         ::testing::Values(DialogueCase{"LowerY", {'y'}, true, 0},
                                           DialogueCase{"CapitalY", {'Y'}, true, 0},
                                           DialogueCase{"LowerN", {'n'}, false, 0},
                                           DialogueCase{"EnterAndXBeepFirst",
                                                        {mql::pc::keys::Enter, 'x', 'N'},
                                                        false,
                                                        2}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConfigFile, FileCreatedByDialogueIsFoundNextStart) {
    mqltest::Home home("");
    mql::pc::installHeadless();
    mql::pc::scriptKey('y');
    ASSERT_EQ(runMarqueelab(""), 0);
    // A fresh console drops the first run's output; otherwise the dialogue printed there would
    // still be found below. With no key scripted, the second run stops at its first key request.
    mql::pc::installHeadless();
    EXPECT_THROW(runMarqueelab(""), mql::pc::ScriptExhausted);
    EXPECT_EQ(printed().find("I can`t find"), std::string::npos);
    EXPECT_NE(printed().find("FIGlet version "), std::string::npos);
}

TEST(ConfigFile, CapitalIniNameCountsAsPresent) {
    mqltest::Home home("fonts=fonts\n");
    mql::pc::installHeadless();
    EXPECT_THROW(runMarqueelab(""), mql::pc::ScriptExhausted);
    EXPECT_EQ(printed().find("I can`t find"), std::string::npos);
}

// The settings of an installed program: the first of the current directory,
// the user's config directory and the installed default that has a file.
TEST(ConfigFile, SearchOrder) {
    mqltest::Home home("");
    const std::string share = home / "share";
    const std::string installed = share + "/marqlab/MARQLAB.INI";
    const std::string dotConfig = home / "home/.config/marqlab/MARQLAB.INI";
    const std::string xdg = home / "config/marqlab/marqlab.ini";
    // Goes from the lowest rank to the highest and leaves the earlier files in place, so each new
    // file must win over those already there.
    for (const std::string& file : {installed, dotConfig, xdg}) {
        fs::create_directories(fs::path(file).parent_path());
        SCOPED_TRACE(file);
        // A directory of the name is no settings file.
        fs::create_directory(file);
        EXPECT_NE(FindConfigFile(share), file);
        fs::remove(file);
        mqltest::writeFile(file, "fonts=x\n");
        // Unset for the first two rounds so that HOME's .config is the one consulted; only the
        // last round points the variable at its own directory.
        unsetenv("XDG_CONFIG_HOME");
        if (file == xdg) setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        EXPECT_EQ(FindConfigFile(share), file);
    }
    // Only an absolute XDG_CONFIG_HOME counts; HOME's .config stands in.
    setenv("XDG_CONFIG_HOME", "config", 1);
    // The current directory does hold config/marqlab/marqlab.ini, so a relative value, if
    // accepted, would have led to that file instead.
    EXPECT_EQ(FindConfigFile(share), dotConfig);
    mqltest::writeFile(home / "marqlab.ini", "fonts=here\n");
    EXPECT_EQ(FindConfigFile(share), "marqlab.ini");
    EXPECT_EQ(FindConfigFile(""), "marqlab.ini");

    fs::remove(home / "marqlab.ini");
    fs::remove_all(home / "home");
    fs::remove_all(share);
    // The file under config still exists, but the variable is still relative, so it is not reached
    // and the search comes back with nothing.
    EXPECT_EQ(FindConfigFile(share), "");
}

// A settings file found elsewhere: no dialogue, its relative paths count from
// its own directory, and the current directory stays the place of work.
TEST(ConfigFile, SettingsFromTheConfigDirectory) {
    mqltest::Home home("", false);
    const std::string dir = home / "config/marqlab";
    fs::create_directories(dir + "/bin");
    // The link is named Fonts while the setting says fonts; the directory start-up reports carries
    // the spelling found on disk. This and the next link need FIGlet and its fonts installed on
    // the machine.
    fs::create_directory_symlink("/usr/share/figlet", dir + "/Fonts");
    fs::create_symlink("/usr/bin/figlet", dir + "/bin/fig");
    mqltest::writeFile(dir + "/MARQLAB.INI", "fonts=fonts\nfiglet=bin\\fig\n"
                                             "texteditor=tools/ed -w\nscrollview=no\n");
    mql::pc::installHeadless();
    // StartUp is called directly with a state owned by the test, so the fields filled in before
    // the exception can still be inspected.
    AppState s;
    EXPECT_THROW(StartUp(s, ""), mql::pc::ScriptExhausted);
    EXPECT_EQ(printed(), "FIGlet version 2.2.5\n");
    EXPECT_EQ(s.configFile, dir + "/MARQLAB.INI");
    EXPECT_EQ(s.fontsDirectory, dir + "/Fonts");
    // The backslash from the setting is kept in the stored path, yet the version printed above
    // shows that the program behind bin/fig was found and run.
    EXPECT_EQ(s.figletProgram, dir + "/bin\\fig");
    // Only the added directory is quoted, so blanks in it cannot split the command. splitWords
    // joins the quoted part to "tools/ed" and leaves "-w" as a separate argument.
    EXPECT_EQ(s.textEditor, "\"" + dir + "/\"tools/ed -w");
    EXPECT_EQ(mql::os::splitWords(s.textEditor),
              (std::vector<std::string>{dir + "/tools/ed", "-w"}));
    EXPECT_FALSE(s.scrollView);
    EXPECT_GT(fontCount(s.fonts), 0);
    EXPECT_EQ(mql::os::currentDirectory(), home.path);

    // Bare names are looked for as ever, absolute paths kept.
    mqltest::writeFile(dir + "/MARQLAB.INI", "fonts=/usr/share/figlet\nfiglet=figlet\n"
                                             "texteditor=/usr/bin/vi\n");
    mql::pc::installHeadless();
    AppState t;
    EXPECT_THROW(StartUp(t, ""), mql::pc::ScriptExhausted);
    EXPECT_EQ(t.fontsDirectory, "/usr/share/figlet");
    EXPECT_EQ(t.figletProgram, "figlet");
    EXPECT_EQ(t.textEditor, "/usr/bin/vi");
}

TEST(ConfigFile, AProbeThatCannotAnswerNeverPassesForAMissingFile) {
    // Left over in the workspace: a directory where the probe's answer goes.
    mqltest::Home home("fonts=fonts\nfiglet=figlet\n");
    // A directory at this name keeps a regular file from being written there, so the probe gets no
    // answer although the settings file is present.
    std::filesystem::create_directories(home.workspace() + "/FIGCHK.TMP");
    chmod(home.workspace().c_str(), 0700);
    mql::pc::installHeadless();
    EXPECT_THROW(runMarqueelab(""), mql::pc::ScriptExhausted);
    EXPECT_EQ(printed().find("I can`t find"), std::string::npos);
    // Start-up must neither offer to create the file nor write the defaults over it.
    EXPECT_EQ(mqltest::readFile(home / "MARQLAB.INI"), "fonts=fonts\nfiglet=figlet\n");
}

TEST(ConfigFile, WhatStandsAtTheNameIsNeverReplaced) {
    alarm(20); // a blocking open ends the test as a failure
    enum Kind { Fifo, Directory, DanglingLink };
    for (Kind kind : {Fifo, Directory, DanglingLink}) {
        SCOPED_TRACE(kind);
        mqltest::Home home("");
        if (kind == Fifo) {
            // Opening a FIFO for reading normally waits for a writer, so the reader has to
            // recognise it without blocking.
            ASSERT_EQ(mkfifo((home / "MARQLAB.INI").c_str(), 0600), 0);
        }
        if (kind == Directory) std::filesystem::create_directory(home / "MARQLAB.INI");
        if (kind == DanglingLink)
            std::filesystem::create_symlink(home / "elsewhere", home / "MARQLAB.INI");
        EXPECT_EQ(LookupSetting("fonts", ReadSettings("marqlab.ini")), "");
        mql::pc::installHeadless();
        mql::pc::scriptKey('y');
        EXPECT_EQ(runMarqueelab(""), 0);
        EXPECT_EQ(printed(), kDialogue + "MARQLAB.INI could not be created in the current "
                                         "directory.\n\n");
        // Creating the file through the dangling link would have made its target appear here.
        EXPECT_FALSE(mqltest::exists(home / "elsewhere"));
        EXPECT_FALSE(std::filesystem::is_regular_file(home / "marqlab.ini"));
    }
    // Cancels the timer, which would otherwise kill the process during a later test.
    alarm(0);
}

TEST(ConfigFile, OnlyTheFirst64KiBAreReadWithANotice) {
    std::string ini = "fonts=fonts\nfiglet=figlet\n";
    // The filler has neither an equals sign nor a comma, so it adds length without adding
    // settings.
    while (ini.size() < (64 << 10) - 5)
        ini += "; filler\n";
    ini += "figlet=cut-in-two\nfiglet=late\n"; // the bound falls inside the first
    mqltest::Home home(ini);
    // A later line normally wins, so getting the early value shows that the figlet lines at the
    // end were not taken in.
    EXPECT_EQ(LookupSetting("figlet", ReadSettings("marqlab.ini")), "figlet");
    EXPECT_EQ(LookupSetting("fonts", ReadSettings("marqlab.ini")), "fonts");
    mql::pc::installHeadless();
    EXPECT_THROW(runMarqueelab(""), mql::pc::ScriptExhausted);
    EXPECT_NE(
        printed().find("MARQLAB.INI is longer than 64 KiB: only its first 64 KiB are read.\n"),
        std::string::npos);
}
