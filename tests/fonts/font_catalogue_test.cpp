/*
 * Checks how font files on disk become the list of fonts the program offers, and that FIGlet can
 * draw with every path tested this way. A temporary home receives settings and copies of real
 * fonts; EnterFontsDirectory then changes into the fonts directory, and ListFonts fills s.fonts
 * and returns to the start directory. That order matters, because the stored paths may be relative
 * and only work from the start directory. ListFonts also draws its running count, so the headless
 * screen is installed beforehand. Further directories and .tlf fonts count only if
 * ReadFontSettings has run before the listing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "figure/figure_commands.hpp"
#include "fonts/font_catalogue.hpp"
#include "fonts/font_glyphs.hpp"
#include "os/foreground_run.hpp"
#include "pc/screen.hpp"
#include "startup/config_file.hpp"
#include "startup/startup.hpp"
#include "support/figlet_output.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
namespace fs = std::filesystem;

namespace {

// A home whose fonts directory holds copies of real FIGlet fonts under the
// given names.
struct FontHome : mqltest::Home {
    // The sources repeat by position: the names at 0 and 3 get standard, 1 gets small and 2 gets
    // mini. Neighbouring names therefore hold different fonts, which lets a test tell from the
    // drawing which file was opened.
    explicit FontHome(const std::vector<std::string>& names, const std::string& dir = "fonts",
                      const std::string& ini = mqltest::kDefaultIni)
        : Home(ini, false) {
        fs::create_directories(*this / dir);
        const char* sources[] = {"standard.flf", "small.flf", "mini.flf"};
        for (std::size_t i = 0; i < names.size(); ++i)
            fs::copy_file(std::string("/usr/share/figlet/") + sources[i % 3],
                          *this / (dir + "/" + names[i]));
    }
};

// The workspace path ends in a slash because file names are simply appended to it, as in
// workspaceDir + "mqlfont1". The mode is set by chmod since create_directories leaves it to the
// umask.
AppState stateBeforeCatalogue(const mqltest::Home& home) {
    AppState s;
    s.startDirectory = home.path;
    s.workspaceDir = home.workspace() + "/";
    fs::create_directories(home.workspace());
    chmod(home.workspace().c_str(), 0700);
    return s;
}

// Runs the startup steps for the main fonts directory only. It does not call ReadFontSettings, so
// tests of fontdirs and tlffonts go through the steps themselves.
AppState buildCatalogue(const mqltest::Home& home) {
    mql::pc::installHeadless();
    AppState s = stateBeforeCatalogue(home);
    EnterFontsDirectory(s, LookupSetting("fonts", ReadSettings("marqlab.ini")));
    ListFonts(s);
    return s;
}

// In catalogue order, which follows the file names and not always the names shown.
std::vector<std::string> shownNames(const AppState& s) {
    return mqltest::fontNames(s);
}

// What FIGlet makes of "Hi" with this fontPath, run from the start directory.
std::string renderWith(const mqltest::Home& home, const std::string& fontPath) {
    // A relative fontPath is looked up from the current directory, so this is to be called after
    // ListFonts has gone back to the start directory. The callers expect more than 10 bytes, which
    // tells a drawn "Hi" from an empty result.
    std::string out = home / "render.txt";
    mql::os::runProgram("figlet", {"-f", fontPath, "Hi"}, {"", out, false});
    return mqltest::readFile(out);
}

// The files are given in creation order and the shown names in catalogue order; fontIndex is the
// position in the shown list of the font selected at the start.
struct CatalogueCase {
    // GoogleTest makes this part of the test's name, so it may hold only letters, digits and
    // underscores, and no two cases may share one.
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> shown;
    int fontIndex;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const CatalogueCase& c, std::ostream* os) {
    *os << c.name;
}

class Catalogue : public ::testing::TestWithParam<CatalogueCase> {};

} // namespace

TEST_P(Catalogue, NamesAndDefaultFont) {
    const auto& c = GetParam();
    FontHome home(c.files);
    AppState s = buildCatalogue(home);
    EXPECT_EQ(shownNames(s), c.shown);
    EXPECT_EQ(fontCount(s.fonts), static_cast<int>(c.shown.size()));
    EXPECT_EQ(s.fontIndex, c.fontIndex);
    // The screen row is padded with blanks, so only its beginning is compared. The blank after
    // "fonts" makes sure the word ends there.
    std::string count = "Found " + std::to_string(c.shown.size()) + " fonts ";
    EXPECT_EQ(mql::pc::screenRowText(1).substr(0, count.size()), count);
}

// A name too long is cut to six characters, with blanks and dots taken out, plus ~ and a number:
// bigmoney-ne gives bigmon~1 and bigmoney-nw bigmon~2. A file really called bigmon~1 keeps that
// name, so bigmoney-ne moves on to bigmon~2 yet still sorts first, as its file name does. The
// default is the font named standard in any letter case, at index 2 after a and b; without one it
// is index 0.
INSTANTIATE_TEST_SUITE_P(
    FontCatalogue, Catalogue,
    ::testing::Values(
        CatalogueCase{"NameOrder", {"standard.flf", "b.flf", "a.flf"}, {"a", "b", "standard"}, 2},
        CatalogueCase{
            "CapitalStandardIsDefault", {"zz.flf", "STANDARD.FLF"}, {"standard", "zz"}, 0},
        CatalogueCase{"NoStandardGivesFirst", {"small.flf", "mini.flf"}, {"mini", "small"}, 0},
        CatalogueCase{"OtherFilesIgnored", {"a.flf", "b.flc", "readme.txt"}, {"a"}, 0},
        CatalogueCase{"LongNamesCountUp",
                      {"a.flf", "bigmoney-ne.flf", "bigmoney-nw.flf"},
                      {"a", "bigmon~1", "bigmon~2"},
                      0},
        // One name, one font: a name taken before (any letter case,
        // neighbour or not, short or shortened) is never given again.
        CatalogueCase{"LongNameInCapitalsCountsOn",
                      {"bigmoney-ne.flf", "BIGMONEY-NW.FLF"},
                      {"bigmon~1", "bigmon~2"},
                      0},
        CatalogueCase{"CapitalisedNeighboursCountOn",
                      {"Big Money-ne.flf", "Big Money-nw.flf", "bigmoney.flf", "Big Money-se.flf"},
                      {"bigmon~1", "bigmon~2", "bigmon~3", "bigmoney"},
                      0},
        CatalogueCase{"NotNeighboursCountOn",
                      {"Efti Chess.flf", "eftichess.flf", "Efti Font.flf", "eftifonts.flf"},
                      {"eftich~1", "eftifo~1", "eftich~2", "eftifo~2"},
                      0},
        CatalogueCase{"ShortNameKeepsItsOwn",
                      {"bigmoney-ne.flf", "bigmon~1.flf"},
                      {"bigmon~2", "bigmon~1"},
                      0},
        CatalogueCase{"BlanksAndDotsStripped", {"my big.font.flf"}, {"mybigf~1"}, 0},
        CatalogueCase{"TwelveCharactersUnchanged", {"abcdefgh.flf"}, {"abcdefgh"}, 0},
        CatalogueCase{"CommaIsPartOfTheName", {"lf,rt.flf"}, {"lf,rt"}, 0},
        CatalogueCase{"ShownInTheScreensCodePage", {"caf\xC3\xA9.flf"}, {"caf\u00E9"}, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// Sorting ignores letter case, which puts Mini.Flf and SMALL.FLF at entries 1 and 2, between
// bigmoney-ne and standard.
TEST(FontCatalogue, FigletOpensEveryRealFontByItsPath) {
    FontHome home({"standard.flf", "bigmoney-ne.flf", "SMALL.FLF", "Mini.Flf"});
    AppState s = buildCatalogue(home);
    ASSERT_EQ(fontCount(s.fonts), 4);
    EXPECT_EQ(s.fonts.entries[0].fontPath, "fonts/bigmoney-ne");
    EXPECT_EQ(s.fonts.entries[3].fontPath, "fonts/standard");
    // FIGlet opens only "<path>.flf": Mini.Flf and SMALL.FLF go through
    // links in the workspace, never copies of the fonts.
    EXPECT_EQ(s.fonts.entries[1].fontPath, s.workspaceDir + "mqlfont1");
    EXPECT_EQ(s.fonts.entries[2].fontPath, s.workspaceDir + "mqlfont2");
    // canonical follows the link to its end, so equal results mean both names lead to the same
    // file on disk.
    EXPECT_EQ(fs::canonical(s.workspaceDir + "mqlfont1.flf"),
              fs::canonical(home / "fonts/Mini.Flf"));
    EXPECT_EQ(fs::canonical(s.workspaceDir + "mqlfont2.flf"),
              fs::canonical(home / "fonts/SMALL.FLF"));
    EXPECT_TRUE(fs::is_symlink(s.workspaceDir + "mqlfont2.flf"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(s.fonts.entries[i].fontPath);
        EXPECT_GT(renderWith(home, s.fonts.entries[i].fontPath).size(), 10u);
    }
}

TEST(FontCatalogue, BackInStartDirectoryWithScratchFilesGone) {
    FontHome home({"standard.flf"});
    mql::pc::installHeadless();
    AppState s = stateBeforeCatalogue(home);
    EnterFontsDirectory(s, LookupSetting("fonts", ReadSettings("marqlab.ini")));
    // The current directory is reported with symbolic links resolved, so the expected path is
    // resolved too.
    EXPECT_EQ(fs::current_path(), fs::canonical(home / "fonts"));
    ListFonts(s);
    EXPECT_EQ(fs::current_path(), fs::path(home.path));
    // Both spellings are tried because the file system tells them apart.
    for (const char* name : {"FLFLIST.TMP", "flflist.tmp"})
        EXPECT_FALSE(mqltest::exists(home.workspace() + "/" + name)) << name;
}

TEST(FontCatalogue, TheCountRunsUpOnTheScreen) {
    FontHome home({"banner.flf", "big.flf", "standard.flf"});
    mql::pc::installHeadless();
    AppState s = stateBeforeCatalogue(home);
    EnterFontsDirectory(s, LookupSetting("fonts", ReadSettings("marqlab.ini")));
    // Taken right before the listing, so that anything presented during setup is not counted. The
    // check below is a minimum and not an exact number, since the updates in between depend on how
    // fast the listing runs.
    int before = mql::pc::headless().presents;
    ListFonts(s);
    // The count reaches the terminal as it starts and as it ends, not only
    // at the end (in between at most every 30 ms).
    EXPECT_GE(mql::pc::headless().presents - before, 2);
    EXPECT_EQ(mql::pc::screenRowText(1).substr(0, 13), "Found 3 fonts");
}

TEST(FontCatalogue, FontsSettingVariants) {
    struct Case {
        const char* ini;
        const char* dir; // made on disk
        const char* fontsDirectory;
    };
    for (const Case& c :
         {Case{"figlet=figlet.exe\n", "fonts", "fonts"}, Case{"fonts=\n", "fonts", "fonts"},
          Case{"fonts=FONTS\n", "fonts", "fonts"},
          Case{"fonts=share\\flf\\\n", "share/flf", "share/flf"}}) {
        SCOPED_TRACE(c.ini);
        FontHome home({"standard.flf"}, c.dir, c.ini);
        AppState s = buildCatalogue(home);
        EXPECT_EQ(s.fontsDirectory, c.fontsDirectory);
        EXPECT_EQ(s.fonts.entries[0].fontPath, std::string(c.fontsDirectory) + "/standard");
    }
}

TEST(FontCatalogue, AbsoluteFontsDirectory) {
    // Lies outside the home, so the path must be stored whole and not joined to the start
    // directory.
    mqltest::TempDir elsewhere;
    fs::copy_file("/usr/share/figlet/standard.flf", elsewhere / "standard.flf");
    mqltest::Home home("fonts=" + elsewhere.path + "\n", false);
    AppState s = buildCatalogue(home);
    EXPECT_EQ(s.fonts.entries[0].fontPath, elsewhere.path + "/standard");
    EXPECT_GT(renderWith(home, s.fonts.entries[0].fontPath).size(), 10u);
}

TEST(FontCatalogue, MissingOrEmptyFontsDirectoryEndsTheRun) {
    struct Case {
        const char* ini;
        bool makeEmpty;
        std::vector<std::string> notice;
    };
    const Case cases[] = {
        {"fonts=nothere\n",
         false,
         {"ERROR: Can`t locate fonts directory.",
          "Check the directory you have set in MARQLAB.INI.", "",
          "Current Fonts Directory: nothere"}},
        {"fonts=empty\n",
         true,
         {"ERROR: No FIGlet fonts (*.flf) found in the fonts directory.",
          "Current Fonts Directory: empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The notice is the last thing on the screen, and the run must also clean up: the
        // workspace is gone and the current directory is the start directory again.
        mqltest::Home home(c.ini, false);
        if (c.makeEmpty) {
            fs::create_directory(home / "empty");
            mqltest::writeFile(home / "empty/readme.txt", "not a font\n");
        }
        mql::pc::installHeadless();
        // The run ends with 0 even though no font was found; the failure shows only on the screen.
        EXPECT_EQ(runMarqueelab(""), 0);
        // Screen rows count from 1 and are 80 columns wide. Comparing the full padded row also
        // catches text left over from an earlier screen.
        for (std::size_t i = 0; i < c.notice.size(); ++i)
            EXPECT_EQ(mql::pc::screenRowText(static_cast<int>(i) + 1),
                      c.notice[i] + std::string(80 - c.notice[i].size(), ' '));
        EXPECT_FALSE(mqltest::exists(home.workspace()));
        EXPECT_EQ(fs::current_path(), fs::path(home.path));
    }
}

namespace {

// Where a catalogue case's font files come from: .flf names are FIGlet's
// fonts, .tlf names TOIlet's, plain or zipped.
std::string sourceOf(const std::string& name) {
    // Tested before the suffix, because a zipped name ends in .tlf as well and would otherwise get
    // the plain font.
    if (name.find("zipped") != std::string::npos) return "/usr/share/figlet/mono9.tlf";
    // The length is checked first: for a shorter name size() - 4 would wrap around and substr
    // would throw.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".tlf")
        return "/usr/share/figlet/emboss.tlf";
    // The search minds letter case, so STD.flf gets small while std.flf gets standard. Two files
    // competing for one shown name then differ in content as well as in path.
    return "/usr/share/figlet/" +
           std::string(name.find("std") != std::string::npos ? "standard.flf" : "small.flf");
}

// Each listed pair holds the shown name and the path for FIGlet. The path tells which directory
// won: with std in both fonts and more, the pair must be std and fonts/std.
struct DirectoriesCase {
    const char* name;
    std::string settings;           // after the six default lines
    std::vector<std::string> files; // "dir/name"
    // Shown names and their font paths, in catalogue order.
    std::vector<std::pair<std::string, std::string>> listed;
};

} // namespace

// Every font of the fonts directory and of fontdirs, .tlf ones when asked,
// as one list in name order; a name is listed once, from the first place.
TEST(FontCatalogue, OneListOverEveryDirectory) {
    const std::string ini = mqltest::kDefaultIni;
    const std::vector<DirectoriesCase> cases = {
        {"no more directories", "", {"fonts/std.flf", "more/a.flf"}, {{"std", "fonts/std"}}},
        {"a name in both: the first directory's",
         "fontdirs=more\n",
         {"fonts/std.flf", "fonts/b.flf", "more/std.flf", "more/a.flf"},
         {{"a", "more/a"}, {"b", "fonts/b"}, {"std", "fonts/std"}}},
        {"in any letter case",
         "fontdirs=more\n",
         {"fonts/std.flf", "more/STD.flf", "more/Z.flf"},
         {{"std", "fonts/std"}, {"z", "more/Z"}}},
        {"missing directories add nothing",
         "fontdirs=nothere; more ;;\n",
         {"fonts/std.flf", "more/a.flf"},
         {{"a", "more/a"}, {"std", "fonts/std"}}},
        {".tlf off: not listed",
         "fontdirs=more\n",
         {"fonts/std.flf", "fonts/emboss.tlf", "more/zipped.tlf"},
         {{"std", "fonts/std"}}},
        {".tlf fonts, plain and zipped, in name order",
         "fontdirs=more\ntlffonts=yes\n",
         {"fonts/std.flf", "fonts/emboss.tlf", "more/zipped.tlf", "more/b.flf"},
         {{"b", "more/b"},
          {"emboss", "fonts/emboss"},
          {"std", "fonts/std"},
          {"zipped", "more/zipped"}}},
        {"a .tlf beside a .flf of its name is left out",
         "tlffonts=yes\n",
         {"fonts/std.flf", "fonts/STD.tlf", "fonts/emboss.tlf"},
         {{"emboss", "fonts/emboss"}, {"std", "fonts/std"}}},
        {"a .flf of an earlier directory wins over a .tlf",
         "fontdirs=more\ntlffonts=yes\n",
         {"fonts/emboss.flf", "more/emboss.tlf", "more/zipped.tlf"},
         {{"emboss", "fonts/emboss"}, {"zipped", "more/zipped"}}},
    };
    // Every case gets its own home, so files and settings of one cannot reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mqltest::Home home(ini + c.settings, false);
        fs::create_directory(home / "fonts");
        for (const auto& f : c.files) {
            // Cuts the path at its last slash to make the file's directory first, since copy_file
            // does not create directories.
            fs::create_directories((home / f).substr(0, (home / f).rfind('/')));
            fs::copy_file(sourceOf(f), home / f);
        }
        mql::pc::installHeadless();
        AppState s = stateBeforeCatalogue(home);
        // ReadFontSettings needs both the settings and the path of their file, because relative
        // fontdirs entries count from that file's directory. It has to run before ListFonts, which
        // depends on the directories and the .tlf switch it stores.
        s.configFile = "MARQLAB.INI";
        s.settings = ReadSettings(s.configFile);
        ReadFontSettings(s);
        EnterFontsDirectory(s, LookupSetting("fonts", s.settings));
        ListFonts(s);
        std::vector<std::pair<std::string, std::string>> listed;
        // The list is compared as a whole, so a wrong order, a duplicate or an extra font fails
        // just like a wrong path.
        for (int i = 0; i < fontCount(s.fonts); ++i)
            listed.emplace_back(s.fonts.entries[i].displayName, s.fonts.entries[i].fontPath);
        EXPECT_EQ(listed, c.listed);
        for (const auto& [name, path] : listed) {
            SCOPED_TRACE(path);
            EXPECT_GT(renderWith(home, path).size(), 10u);
        }
    }
}

// fontdirs counts from the settings file's directory, and ~/ from home.
TEST(FontCatalogue, FontDirectoriesAsFigletIsGivenThem) {
    mqltest::Home home("", false);
    fs::create_directories(home / "cfg/sub/dir");
    mqltest::writeFile(home / "cfg/MARQLAB.INI",
                       "fontdirs=~/.local/share/figlet;rel;/abs;~;~other;Sub\\Dir\\\n");
    AppState s;
    s.configFile = home / "cfg/MARQLAB.INI";
    s.settings = ReadSettings(s.configFile);
    ReadFontSettings(s);
    const std::string h = home / "home";
    EXPECT_EQ(s.fontDirectories,
              (std::vector<std::string>{h + "/.local/share/figlet", home / "cfg/rel", "/abs", h,
                                        home / "cfg/~other", home / "cfg/sub/dir"}));
    EXPECT_FALSE(s.tlfFonts);
    // The new file has no fontdirs line, so this second read must empty the list left by the first
    // one and not add to it. YES in capitals counts like yes.
    mqltest::writeFile(home / "cfg/MARQLAB.INI", "tlffonts=YES\n");
    s.settings = ReadSettings(s.configFile);
    ReadFontSettings(s);
    EXPECT_TRUE(s.tlfFonts);
    EXPECT_TRUE(s.fontDirectories.empty());
}

// Names are read from the directory itself: whatever a name holds, it is one
// entry, FIGlet renders it, and what the screen cannot show is a '?'.
TEST(FontCatalogue, EveryNameTheFileSystemAllows) {
    // The names hold a comma, a quote, a line feed, a leading dash and a blank, which would upset
    // a list kept as text lines or a command line put together for a shell.
    FontHome home({"com,ma.flf", "\"q.flf", "new\nline.flf", "-dash.flf", "two words.flf"});
    AppState s = buildCatalogue(home);
    // The line feed is shown as a question mark. "two words" is numbered as twowor~1 although it
    // would have only eight characters without its blank.
    EXPECT_EQ(shownNames(s),
              (std::vector<std::string>{"\"q", "-dash", "com,ma", "new?line", "twowor~1"}));
    EXPECT_EQ(s.fonts.entries[1].fontPath, "fonts/-dash");
    for (int i = 0; i < fontCount(s.fonts); ++i) {
        SCOPED_TRACE(s.fonts.entries[i].fontPath);
        EXPECT_GT(renderWith(home, s.fonts.entries[i].fontPath).size(), 10u);
    }
    // A name that ends in a suffix of FIGlet's before its own is the font
    // FIGlet opens, not the one without it.
    {
        // The three files hold standard, small and mini in this order, so opening x.flf in place
        // of x.flf.flf would show in the drawing.
        FontHome twice({"x.flf", "x.flf.flf", "y.tlf.flf"});
        AppState t = buildCatalogue(twice);
        ASSERT_EQ(fontCount(t.fonts), 3);
        for (int i = 1; i < 3; ++i) {
            SCOPED_TRACE(t.fonts.entries[i].fontPath);
            const std::string file = i == 1 ? "fonts/x.flf.flf" : "fonts/y.tlf.flf";
            // The path keeps the full file name here. Cut to fonts/x.flf, it would lead FIGlet to
            // the file x.flf, which is a different font.
            EXPECT_EQ(t.fonts.entries[i].fontPath, file);
            EXPECT_EQ(renderWith(twice, t.fonts.entries[i].fontPath),
                      mqltest::figletOutput({"-f", twice / file}, "Hi"));
            // The program's own glyph reader must reach the same font from the stored path as from
            // the full file name, or its idea of the font would differ from what FIGlet draws.
            EXPECT_EQ(openFontGlyphs(t.fonts.entries[i].fontPath)->drawKey,
                      readFontGlyphs(twice / file)->drawKey);
        }
        EXPECT_NE(renderWith(twice, t.fonts.entries[0].fontPath),
                  renderWith(twice, t.fonts.entries[1].fontPath));
        mql::pc::installHeadless();
    }
    // The preview renders each of them under its own heading.
    s.figletProgram = "figlet";
    // buildCatalogue fills in only the fonts and directories, so the program, width, version and
    // text are set here before the preview.
    s.outputWidth = 80;
    s.versionText = "1.15";
    s.textLines = {"Hi", "", "", ""};
    PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage, "Preview file saved as PREV.TXT in current directory.");
    const std::string prev = mqltest::readFile(home / "PREV.TXT");
    // The line feeds on both sides make sure the heading stands on a line of its own. A raw line
    // feed from the file name would break it in two, so the question mark is expected here as
    // well.
    for (const char* heading : {"\nFont: \"q\n", "\nFont: new?line\n", "\nFont: -dash\n"})
        EXPECT_NE(prev.find(heading), std::string::npos) << heading;
}

// The names the screen shows: the short aliases as always, or with long
// names the file's own name without its suffix, as `figlet -f` takes it; cut
// with an ellipsis only where a field is too narrow.
TEST(FontNames, DisplayNameAndFit) {
    // previous is the name given just before, and the number goes on from it: after bigasc~1 the
    // file bigascii9.tlf becomes bigasc~2. With long names nothing is numbered, and blanks and
    // capitals stay.
    struct Case {
        std::string file, previous;
        bool longNames;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"standard.flf", "", false, "standard"},
        {"bigascii12.tlf", "", false, "bigasc~1"},
        {"bigascii9.tlf", "bigasc~1", false, "bigasc~2"},
        {"bigascii12.tlf", "", true, "bigascii12"},
        {"Big Money-ne.flf", "", true, "Big Money-ne"},
        {"STANDARD.FLF", "", true, "STANDARD"},
        {"\xD0\xBA\xD0\xB8\xD1\x80.tlf", "", true, "\u043A\u0438\u0440"},
    };
    mql::pc::installHeadless();
    // Needed for the Cyrillic name and for the ellipsis, neither of which the code page has.
    mql::pc::setUnicodeText(true);
    for (const auto& c : cases)
        EXPECT_EQ(mql::fontDisplayName(c.file, c.previous, c.longNames), c.shown) << c.file;

    // The width is in screen columns, and the ellipsis takes one of them. bigascii12 fits 10
    // exactly; at 9 it keeps eight characters. The four wide characters need 8 columns: at width 6
    // two of them and the ellipsis make 5, and a third would make 7.
    struct Fit {
        std::string name;
        int width;
        std::string shown;
    };
    const std::vector<Fit> fits = {
        {"bigascii12", 10, "bigascii12"},
        {"bigascii12", 9, "bigascii\u2026"},
        {"Big Money-ne", 10, "Big Money\u2026"},
        {"\u65E5\u672C\u8A9E\u30C6", 6, "\u65E5\u672C\u2026"}, // wide: no half character
        {"abc", 1, "\u2026"},
    };
    for (const auto& f : fits)
        EXPECT_EQ(mql::pc::fitName(f.name, f.width), f.shown) << f.name << " " << f.width;
    // The switch outlives this call, so it is turned back off here, both for the check below and
    // for tests that run later.
    mql::pc::setUnicodeText(false);
    EXPECT_EQ(mql::pc::fitName("bigascii12", 9),
              "bigascii~"); // the code page has no ellipsis
}
