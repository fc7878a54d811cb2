// Alt+G, Alt+U and Alt+Q against the real FIGlet, in a temporary home.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "figure/figure_commands.hpp"
#include "platform/headless.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "support/figlet_output.hpp"
#include "support/test_env.hpp"

namespace {

namespace k = mql::platform::keys;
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
        if (cur.size() == 80) {
            rows.push_back(cur);
            cur.clear();
        }
    }
    rows.push_back(cur); // the cursor's row
    size_t skip = rows.size() > 25 ? rows.size() - 25 : 0;
    std::vector<std::string> screen(rows.begin() + static_cast<long>(skip), rows.end());
    screen.resize(25);
    for (auto& r : screen)
        r.resize(80, ' ');
    return screen;
}

std::vector<std::string> capturedFrom(const std::string& text) {
    auto screen = typedScreen(text);
    std::vector<std::string> out;
    for (int i = 0; i < 15; ++i)
        out.push_back(screen[static_cast<size_t>(i)].substr(0, 79));
    return out;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string row(int r) {
    return rtrim(mql::platform::screenRowText(r));
}

struct FigureTest : ::testing::Test {
    mqltest::Home home;
    mql::AppState s = mqltest::startedState(home);
    void SetUp() override {
        mql::platform::installHeadless();
        s.statusMessage.clear();
    }
    std::string ws(const std::string& name) const { return s.workspaceDir + name; }
    std::string fake(const std::string& name, const std::string& body) {
        return mqltest::fakeProgram(home.path, name, body);
    }
};

// --- Process FIGure (Alt+G) ---

TEST_F(FigureTest, NoTextBeepsAndTouchesNothing) {
    mql::ProcessFigure(s);
    EXPECT_EQ(mql::platform::headless().bells, 1);
    EXPECT_EQ(s.statusMessage,
              "No text entered!\rPress Alt+T to enter some text on at least one line.");
    EXPECT_FALSE(exists(home / "FIGURE.TXT"));
    EXPECT_FALSE(exists(ws("mqltext.txt")));
}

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
    s.textLines = {"Hi", "", "there", ""};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.justification);
        s.justification = c.justification;
        s.outputWidth = c.width;
        s.customParameters = c.custom;
        s.statusMessage = "Viewer Quick-Reset";
        s.figureChanged = false;
        s.capturedLines[0] = "kept";
        mql::ProcessFigure(s);
        EXPECT_EQ(readFile(home / "FIGURE.TXT"), figletOutput(c.args, "Hi\n\nthere\n"));
        EXPECT_EQ(s.statusMessage,
                  "Viewer Quick-ResetFIGure saved as FIGURE.TXT in current directory.");
        EXPECT_TRUE(s.figureChanged);
        EXPECT_EQ(s.capturedLines[0], "kept"); // scrollView on: no read-back
        EXPECT_FALSE(exists(ws("mqltext.txt")));
        EXPECT_FALSE(exists(ws("mqlproc.txt")));
        EXPECT_EQ(mql::platform::screen().palette[7], 7);
    }
}

TEST_F(FigureTest, ProcessFileKeepsGapsDropsTrailingEmptiesInLatin1) {
    s.figletProgram = fake("catfig", "cat");
    s.textLines = {"caf\x82", "", "   ", ""}; // a line of blanks is text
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
        EXPECT_EQ(mql::platform::screenRowText(4).substr(0, 13), "Justify:  2  ");
        EXPECT_EQ(mql::platform::screenRowText(5).substr(0, 14), "Width:    40  ");
        EXPECT_EQ(row(6), "Font:    standard");
        EXPECT_EQ(s.statusMessage, "Could not process FIGure - an error occured");
    }
}

TEST_F(FigureTest, FailedRunsAreReportedAndKeepTheWorkingFiles) {
    struct Case {
        std::string program;
        std::string font;
        std::string message;
    };
    const std::string base = "Could not process FIGure - an error occured";
    const std::vector<Case> cases = {
        {fake("errfig", "echo 'figlet: unknown option -- z' >&2; exit 1"), "fonts/standard",
         base + "\rfiglet: unknown option -- z"},
        {"nosuchfiglet", "fonts/standard", base},
        {"figlet", "fonts/nosuchfont",
         base + "\rfiglet: fonts/nosuchfont: Unable to open font file"},
    };
    s.textLines = {"Hi", "", "", ""};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.font);
        s.figletProgram = c.program;
        s.fonts.fontPath[static_cast<size_t>(s.fontIndex)] = c.font;
        s.statusMessage = "pending";
        mql::ProcessFigure(s);
        EXPECT_EQ(s.statusMessage, c.message);
        EXPECT_TRUE(exists(ws("mqltext.txt")));
        EXPECT_TRUE(exists(ws("mqlproc.txt")));
    }
}

TEST_F(FigureTest, ReadBackHoldsWhatTheScreenShows) {
    struct Case {
        std::string name;
        std::array<std::string, 4> lines;
        double width;
    };
    const std::vector<Case> cases = {
        {"short", {"Hi", "", "", ""}, 80},
        {"wider than the screen", {"Marqueelab wide", "", "", ""}, 200},
        {"taller than the screen", {"one", "two", "three", "four five six seven"}, 80},
    };
    s.scrollView = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.textLines = c.lines;
        s.outputWidth = c.width;
        mql::ProcessFigure(s);
        std::string input;
        for (auto& l : c.lines)
            if (!l.empty()) input += l + "\n";
        auto expected = capturedFrom(
            figletOutput({"-w", mql::plainNumber(c.width), "-f", "fonts/standard"}, input));
        for (size_t i = 0; i < 15; ++i) {
            EXPECT_EQ(s.capturedLines[i].size(), 79u);
            EXPECT_EQ(s.capturedLines[i], expected[i]) << "row " << i + 1;
        }
        EXPECT_EQ(mql::platform::screen().palette[7], 7);
        EXPECT_EQ(row(1), ""); // cleared after the read-back
    }
}

// --- FIGure from a text file (Alt+U) ---

TEST_F(FigureTest, FileFigureFromCrLfFileWithVisibleReadBack) {
    s.autoFileView = false;
    writeFile(home / "story.txt", "Hello\r\nWorld\r\n");
    mql::platform::scriptText("story.txt");
    mql::platform::scriptKey(k::Enter);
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
    mql::platform::scriptText("a.txt");
    mql::platform::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    ASSERT_TRUE(exists(home / "FILEFIG.TXT"));
    std::filesystem::remove(home / "FILEFIG.TXT");

    mql::platform::scriptKey(k::Enter); // the offered name as it stands
    mql::FigureFromFile(s);
    EXPECT_TRUE(exists(home / "FILEFIG.TXT"));
    std::filesystem::remove(home / "FILEFIG.TXT");

    s.statusMessage = "pending";
    mql::platform::scriptKey(k::Escape);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.textFileName, "");
    EXPECT_EQ(s.statusMessage, "");
    EXPECT_FALSE(exists(home / "FILEFIG.TXT"));
}

TEST_F(FigureTest, EmptyEntryRendersNothing) {
    s.statusMessage = "Welcome to Marqueelab!";
    mql::platform::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage, "");
    EXPECT_FALSE(exists(home / "FILEFIG.TXT"));
    EXPECT_FALSE(exists(home / "mqlproc.txt"));
}

TEST_F(FigureTest, UnreadableTextFileIsReportedAndFigletNotRun) {
    for (std::string name : {"missing.txt", "fonts"}) {
        SCOPED_TRACE(name);
        mql::platform::scriptText(name);
        mql::platform::scriptKey(k::Enter);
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
    mql::platform::scriptText("a.txt");
    mql::platform::scriptKey(k::Enter);
    mql::FigureFromFile(s);
    EXPECT_EQ(s.statusMessage,
              "Could not process FIGure - an error occured\rfiglet: no such option");
    EXPECT_TRUE(exists(home / "mqlproc.txt"));
}

TEST_F(FigureTest, AutoFileViewShowsTheResultFirst) {
    writeFile(home / "a.txt", "A\n");
    mql::platform::scriptText("a.txt");
    mql::platform::scriptKeys({k::Enter, 'x', k::Escape}); // 'x' beeps in the viewer
    mql::FigureFromFile(s);
    EXPECT_EQ(mql::platform::headless().bells, 1);
    EXPECT_TRUE(mql::platform::headless().script.empty());
    EXPECT_EQ(s.statusMessage, "FIGure saved as FILEFIG.TXT in current directory.");
}

// --- Preview of all fonts (Alt+Q) ---

struct PreviewTest : FigureTest {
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
    void catalogue(const std::vector<std::string>& names) {
        s.fonts = {};
        for (auto& n : names) {
            s.fonts.displayName.push_back(n);
            s.fonts.fontPath.push_back("pfonts/" + n);
        }
        s.fonts.fontCount = static_cast<int>(names.size());
        s.fonts.displayName.emplace_back();
        s.fonts.fontPath.emplace_back();
        s.fontIndex = 0;
    }
    std::string header() const {
        return "                        Marqueelab v1.15 By Brackenmoorly\n"
               "                                  Preview File\n"
               "                               ------------------\n"
               " \n";
    }
};

const std::string kPreviewSaved = "Preview file saved as PREV.TXT in current directory.";

TEST_F(PreviewTest, TopLineRefusals) {
    struct Case {
        std::array<std::string, 4> lines;
        std::string message;
        int bells;
    };
    const std::vector<Case> cases = {
        {{"", "text", "", ""}, "No text entered on the top line!\rPress ALT+T to enter text.", 1},
        {{"   ", "text", "", ""},
         "No text entered on the top line!\rPress ALT+T to enter text.",
         1},
        {{std::string(71, 'x'), "", "", ""}, "Text too long for a preview file", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        mql::platform::installHeadless();
        s.textLines = c.lines;
        s.statusMessage.clear();
        mql::PreviewAllFonts(s);
        EXPECT_EQ(s.statusMessage, c.message);
        EXPECT_EQ(mql::platform::headless().bells, c.bells);
        EXPECT_FALSE(exists(home / "PREV.TXT"));
        EXPECT_FALSE(exists(ws("mqlproc.txt")));
    }
}

TEST_F(PreviewTest, SeventyCharactersAreAccepted) {
    catalogue({"mini"});
    s.textLines = {std::string(70, 'x'), "", "", ""};
    mql::PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage, kPreviewSaved);
    EXPECT_EQ(row(2), std::string(70, 'x'));
    EXPECT_TRUE(exists(home / "PREV.TXT"));
}

TEST_F(PreviewTest, OneBlockPerFontInCatalogueOrderWithGapsClosed) {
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
    EXPECT_EQ(mql::platform::screenRowText(3).substr(0, 13), "Justify:  1  ");
    EXPECT_EQ(mql::platform::screenRowText(4).substr(0, 14), "Width:    60  ");
}

TEST_F(PreviewTest, ABrokenFontDoesNotEndThePreview) {
    catalogue({"broken", "small", "standard"});
    s.textLines = {"Hi", "", "", ""};
    writeFile(home / "PREV.TXT", "old preview that must go\n");
    mql::PreviewAllFonts(s);
    const std::string prev = readFile(home / "PREV.TXT");
    EXPECT_EQ(prev.rfind(header(), 0), 0u);
    const std::string small =
        "Font: small\n" + figletOutput({"-w", "80", "-f", "pfonts/small"}, "Hi\n");
    const std::string standard =
        "Font: standard\n" + figletOutput({"-w", "80", "-f", "pfonts/standard"}, "Hi\n");
    size_t broken = prev.find("Font: broken\n");
    ASSERT_NE(broken, std::string::npos);
    EXPECT_LT(broken, prev.find(small));
    EXPECT_EQ(prev.substr(prev.size() - small.size() - standard.size()), small + standard);
    EXPECT_EQ(s.statusMessage, kPreviewSaved + "\r1 font could not be rendered");
}

TEST_F(PreviewTest, AutoPrevViewShowsTheFileBeforeTheMessage) {
    s.autoPrevView = true;
    s.textLines = {"Hi", "", "", ""};
    mql::platform::scriptKeys({'x', k::Escape});
    mql::PreviewAllFonts(s);
    EXPECT_EQ(mql::platform::headless().bells, 1);
    EXPECT_TRUE(mql::platform::headless().script.empty());
    EXPECT_EQ(s.statusMessage, kPreviewSaved);
}

TEST_F(PreviewTest, AViewerMessageComesFirst) {
    s.autoPrevView = true;
    s.textEditor = "nosucheditor";
    s.textLines = {"Hi", "", "", ""};
    mql::platform::scriptKey(k::AltN);
    mql::PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage,
              "The text editor specified in MARQLAB.INI could not be found.\r" + kPreviewSaved);
}

TEST_F(PreviewTest, NoFigletEndsThePreviewByTheReport) {
    s.autoPrevView = true;
    s.figletProgram = "nosuchfiglet";
    s.textLines = {"Hi", "", "", ""};
    mql::platform::scriptKey(k::Escape); // would close the viewer; it never opens
    mql::PreviewAllFonts(s);
    EXPECT_EQ(s.statusMessage, "Could not process FIGure - an error occured");
    EXPECT_EQ(mql::platform::headless().script.size(), 1u);
    EXPECT_EQ(readFile(home / "PREV.TXT"), header() + "Font: mini\n");
}

} // namespace
