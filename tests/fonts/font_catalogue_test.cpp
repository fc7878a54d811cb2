#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fonts/font_catalogue.hpp"
#include "os/process.hpp"
#include "pc/screen.hpp"
#include "startup/config_file.hpp"
#include "startup/startup.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
namespace pf = mql::platform;
namespace fs = std::filesystem;

namespace {

// A home whose fonts directory holds copies of real FIGlet fonts under the
// given names.
struct FontHome : mqltest::Home {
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

AppState stateBeforeCatalogue(const mqltest::Home& home) {
    AppState s;
    s.startDirectory = home.path;
    s.workspaceDir = home.workspace() + "/";
    fs::create_directories(home.workspace());
    chmod(home.workspace().c_str(), 0700);
    return s;
}

AppState buildCatalogue(const mqltest::Home& home) {
    pf::installHeadless();
    AppState s = stateBeforeCatalogue(home);
    EnterFontsDirectory(s, LookupSetting("fonts", ReadSettings("marqlab.ini")));
    ListFonts(s);
    return s;
}

std::vector<std::string> shownNames(const AppState& s) {
    return {s.fonts.displayName.begin(), s.fonts.displayName.begin() + s.fonts.fontCount};
}

// What FIGlet makes of "Hi" with this fontPath, run from the start directory.
std::string renderWith(const mqltest::Home& home, const std::string& fontPath) {
    std::string out = home / "render.txt";
    pf::runProgram("figlet", {"-f", fontPath, "Hi"}, {"", out, false});
    return mqltest::readFile(out);
}

struct CatalogueCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> shown;
    int fontIndex;
};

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
    EXPECT_EQ(s.fonts.fontCount, static_cast<int>(c.shown.size()));
    ASSERT_EQ(s.fonts.displayName.size(), c.shown.size() + 1);
    EXPECT_EQ(s.fonts.displayName.back(), "");
    EXPECT_EQ(s.fonts.fontPath.back(), "");
    EXPECT_EQ(s.fontIndex, c.fontIndex);
    std::string count = "Found " + std::to_string(c.shown.size()) + " fonts ";
    EXPECT_EQ(pf::screenRowText(1).substr(0, count.size()), count);
}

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
        CatalogueCase{"LongNameInCapitalsStartsAgain",
                      {"bigmoney-ne.flf", "BIGMONEY-NW.FLF"},
                      {"bigmon~1", "bigmon~1"},
                      0},
        CatalogueCase{"BlanksAndDotsStripped", {"my big.font.flf"}, {"mybigf~1"}, 0},
        CatalogueCase{"TwelveCharactersUnchanged", {"abcdefgh.flf"}, {"abcdefgh"}, 0},
        CatalogueCase{"CommaMakesTwoEntries", {"left,right.flf"}, {"left", "right"}, 0},
        CatalogueCase{"ShownInTheScreensCodePage", {"caf\xC3\xA9.flf"}, {"caf\x82"}, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FontCatalogue, FigletOpensEveryRealFontByItsPath) {
    FontHome home({"standard.flf", "bigmoney-ne.flf", "SMALL.FLF", "Mini.Flf"});
    AppState s = buildCatalogue(home);
    ASSERT_EQ(s.fonts.fontCount, 4);
    EXPECT_EQ(s.fonts.fontPath[0], "fonts/bigmoney-ne");
    EXPECT_EQ(s.fonts.fontPath[3], "fonts/standard");
    // FIGlet opens only "<path>.flf": Mini.Flf and SMALL.FLF go as copies
    // in the workspace.
    EXPECT_EQ(s.fonts.fontPath[1], s.workspaceDir + "mqlfont1");
    EXPECT_EQ(s.fonts.fontPath[2], s.workspaceDir + "mqlfont2");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(s.fonts.fontPath[i]);
        EXPECT_GT(renderWith(home, s.fonts.fontPath[i]).size(), 10u);
    }
}

TEST(FontCatalogue, BackInStartDirectoryWithScratchFilesGone) {
    FontHome home({"standard.flf"});
    pf::installHeadless();
    AppState s = stateBeforeCatalogue(home);
    EnterFontsDirectory(s, LookupSetting("fonts", ReadSettings("marqlab.ini")));
    EXPECT_EQ(fs::current_path(), fs::canonical(home / "fonts"));
    ListFonts(s);
    EXPECT_EQ(fs::current_path(), fs::path(home.path));
    for (const char* name : {"FLFLIST.TMP", "flflist.tmp"})
        EXPECT_FALSE(mqltest::exists(home.workspace() + "/" + name)) << name;
}

TEST(FontCatalogue, TheCountRunsUpOnTheScreen) {
    FontHome home({"banner.flf", "big.flf", "standard.flf"});
    pf::installHeadless();
    AppState s = stateBeforeCatalogue(home);
    EnterFontsDirectory(s, LookupSetting("fonts", ReadSettings("marqlab.ini")));
    int before = pf::headless().presents;
    ListFonts(s);
    // Each count from 0 to 3 reaches the terminal, not only the last.
    EXPECT_GE(pf::headless().presents - before, 4);
    EXPECT_EQ(pf::screenRowText(1).substr(0, 13), "Found 3 fonts");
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
        EXPECT_EQ(s.fonts.fontPath[0], std::string(c.fontsDirectory) + "/standard");
    }
}

TEST(FontCatalogue, AbsoluteFontsDirectory) {
    mqltest::TempDir elsewhere;
    fs::copy_file("/usr/share/figlet/standard.flf", elsewhere / "standard.flf");
    mqltest::Home home("fonts=" + elsewhere.path + "\n", false);
    AppState s = buildCatalogue(home);
    EXPECT_EQ(s.fonts.fontPath[0], elsewhere.path + "/standard");
    EXPECT_GT(renderWith(home, s.fonts.fontPath[0]).size(), 10u);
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
        mqltest::Home home(c.ini, false);
        if (c.makeEmpty) {
            fs::create_directory(home / "empty");
            mqltest::writeFile(home / "empty/readme.txt", "not a font\n");
        }
        pf::installHeadless();
        EXPECT_EQ(runMarqueelab(""), 0);
        for (std::size_t i = 0; i < c.notice.size(); ++i)
            EXPECT_EQ(pf::screenRowText(static_cast<int>(i) + 1),
                      c.notice[i] + std::string(80 - c.notice[i].size(), ' '));
        EXPECT_FALSE(mqltest::exists(home.workspace()));
        EXPECT_EQ(fs::current_path(), fs::path(home.path));
    }
}
