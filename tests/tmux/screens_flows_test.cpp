// The font chooser, the viewers opened from the screens and the information
// screens, driven as a user would in a real terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux/tmux_session.hpp"

namespace {

namespace fs = std::filesystem;
using mqltest::TmuxSession;

// Binary mode keeps carriage returns as the program wrote them. A file that cannot be opened gives
// an empty string instead of an error, so callers check that they got lines before they compare.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Cuts one carriage return per line but keeps trailing blanks and empty lines, so element n - 1
// stays row n of a capture. A newline at the very end adds no empty last element.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::string trimRight(std::string t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r'))
        t.pop_back();
    return t;
}

// A private copy of the ready-to-run directory, with TEMP inside it.
struct RunCopy {
    mqltest::RunDirCopy copy;
    // Initialised from copy, so it has to stay declared after it.
    fs::path dir{copy.path()};
    // Display names in catalogue order: lower case, sorted without regard to
    // case, .tlf fonts among the .flf when the settings list them (a run
    // directory made before them keeps its own MARQLAB.INI), and a name past
    // eight letters shortened the DOS way.
    std::vector<std::string> fontNames() const {
        const std::string settings = readAll(dir / "MARQLAB.INI");
        const bool tlf = settings.find("tlffonts=yes") != std::string::npos;
        // With long names a font is shown by its file's name.
        const bool longNames = settings.find("longnames=yes") != std::string::npos;
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(dir / "fonts")) {
            std::string n = e.path().filename().string();
            std::transform(n.begin(), n.end(), n.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The size test keeps substr from starting before the name; a file called just ".flf"
            // gets an empty extension and is left out.
            const std::string ext = n.size() > 4 ? n.substr(n.size() - 4) : "";
            if (ext == ".flf" || (tlf && ext == ".tlf")) files.push_back(n);
        }
        // Directory iteration has no set order, and the numbering below looks at the name before,
        // so the sort must come first. The extension takes part in it: "big.flf" comes before
        // "big2.flf" because '.' sorts below '2'.
        std::sort(files.begin(), files.end());
        std::vector<std::string> names;
        for (std::string n : files) {
            // Twelve is eight letters, the dot and a three-letter extension: "standard.flf" fits
            // exactly and keeps its name, while anything longer is shortened unless long names are
            // on.
            if (n.size() > 12 && !longNames) {
                std::string stripped;
                for (char c : n)
                    if (c != ' ' && c != '.') stripped += c;
                int count = 1;
                // Neighbours that share their first six characters are numbered in turn, the digit
                // being read back from the eighth character of the name before. "alligator.flf"
                // becomes "alliga~1"; "alligator2.flf" then finds '1' at index 7 and becomes
                // "alliga~2".
                if (!names.empty() && names.back().substr(0, 6) == stripped.substr(0, 6) &&
                    names.back().size() >= 8 &&
                    std::isdigit(static_cast<unsigned char>(names.back()[7])))
                    count = names.back()[7] - '0' + 1;
                else if (!names.empty() && names.back().substr(0, 6) == stripped.substr(0, 6))
                    count = 1;
                // The four x's stand in for the extension, so the cut of four characters below
                // serves shortened and unshortened names alike.
                n = stripped.substr(0, 6) + "~" + std::to_string(count) + "xxxx";
            }
            names.push_back(n.substr(0, n.size() - 4));
        }
        return names;
    }
};

// The order of the members matters: tmux is started in home's directory, so home is built first,
// and on the way out the tmux server is killed before the directory under it is removed.
struct Program {
    RunCopy home;
    TmuxSession tmux;
    Program()
        : tmux(home.dir.string(), {(home.dir / "marqlab").string()},
               {"TEMP=" + (home.dir / "tmp").string()}) {}
    std::vector<std::string> rows() const { return splitLines(tmux.capture()); }
    // Counts rows from 1 and gives an empty string for a row the capture lacks, so a poll simply
    // fails to match. Each call captures the pane anew, so two calls may see different screens.
    std::string row(int n) const {
        auto r = rows();
        return n >= 1 && n <= static_cast<int>(r.size()) ? r[n - 1] : "";
    }
    // Not an instant look: it polls for up to ten seconds before it answers false.
    bool onMainScreen() const { return tmux.waitFor("ESC to quit"); }
};

// A macro and not a function, because the skip and the asserts must return from the test itself
// and p must live until the test ends. tmux is looked for before Program tries to start it. The
// last statement is left open for the caller's semicolon.
#define START_PROGRAM(p)                                                                           \
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not available";                             \
    Program p;                                                                                     \
    ASSERT_TRUE(p.tmux.started);                                                                   \
    ASSERT_TRUE(p.tmux.waitFor("Welcome to Marqueelab!")) << p.tmux.capture()

// The asserts need a void function and leave only this one when they fail; the calling test goes
// on to its next step.
void typeTopLine(const Program& p, const std::string& text) {
    p.tmux.sendKeys({"M-t"});
    ASSERT_TRUE(p.tmux.waitFor("Type text and press ENTER."));
    p.tmux.sendText(text);
    p.tmux.sendKeys({"Enter"});
    // The text must start in the first column of row 4, which also shows that the text box has
    // been closed before more keys are sent.
    ASSERT_TRUE(
        p.tmux.waitUntil([&] { return p.row(4).find(text) == 0; }, std::chrono::seconds(10)));
}

TEST(ScreensFlows, FontChosenWithALetterAndDownShowsInTheHeader) {
    START_PROGRAM(p);
    auto names = p.home.fontNames();
    // The names are sorted, so this is the font the letter key should jump to.
    auto firstS = std::find_if(names.begin(), names.end(), [](auto& n) { return n[0] == 's'; });
    ASSERT_NE(firstS, names.end());
    // Down moves one font further, so there must be one after it for names[expected] to exist.
    ASSERT_NE(firstS + 1, names.end());
    // The index of the font after the first 's', counted from 0 as the header counts it. With the
    // first 's' at index 5, Down lands on names[6] and the header reads ", 6 ".
    int expected = static_cast<int>(firstS - names.begin()) + 1;

    p.tmux.sendKeys({"M-f"});
    // The arrow in row 11 shows that the chooser is drawn; a letter sent earlier could reach the
    // main screen instead.
    ASSERT_TRUE(p.tmux.waitUntil([&] { return p.row(11).find("\u2193") != std::string::npos; },
                                 std::chrono::seconds(10)))
        << p.tmux.capture();
    p.tmux.sendKeys({"s"});
    // "Font:" and two blanks take columns 0 to 6, so a match at 6 is the second blank with the
    // name right behind it. Waiting here proves the jump by letter before Down moves on.
    ASSERT_TRUE(p.tmux.waitUntil([&] { return p.row(1).find(" " + *firstS) == 6; },
                                 std::chrono::seconds(10)))
        << p.tmux.capture();
    p.tmux.sendKeys({"Down"});
    p.tmux.sendKeys({"Enter"});
    // The blank at the end keeps number 6 from matching 60.
    std::string field = "Font:  " + names[expected] + ", " + std::to_string(expected) + " ";
    EXPECT_TRUE(p.tmux.waitFor(field)) << p.tmux.capture();
    EXPECT_EQ(p.row(1).find(field), 0u);
}

TEST(ScreensFlows, FontChooserEscapeCancels) {
    START_PROGRAM(p);
    p.tmux.sendKeys({"M-f"});
    ASSERT_TRUE(p.tmux.waitUntil([&] { return p.row(11).find("\u2193") != std::string::npos; },
                                 std::chrono::seconds(10)));
    p.tmux.sendKeys({"Down", "Escape"});
    EXPECT_TRUE(p.tmux.waitFor("Font selection cancelled")) << p.tmux.capture();
    // Down had moved the choice, so the old font in the header shows that Escape dropped the move.
    EXPECT_NE(p.row(1).find("standard"), std::string::npos);
}

TEST(ScreensFlows, PreviewShowsEveryFontInTheViewer) {
    START_PROGRAM(p);
    typeTopLine(p, "Hi");
    p.tmux.sendKeys({"M-q"});
    // FIGlet runs for each font before the viewer opens, hence the longer deadline.
    ASSERT_TRUE(p.tmux.waitFor("FIGure Viewer", std::chrono::seconds(30))) << p.tmux.capture();
    EXPECT_EQ(trimRight(p.row(2)), "                        Marqueelab v1.15 By Brackenmoorly");
    EXPECT_EQ(trimRight(p.row(3)), "                                  Preview File");
    auto names = p.home.fontNames();
    // The viewer's text starts in row 2 and the file's header takes four lines, which puts the
    // first heading in row 6.
    EXPECT_EQ(trimRight(p.row(6)), "Font: " + names[0]);

    std::vector<std::string> headings;
    for (auto& l : splitLines(readAll(p.home.dir / "PREV.TXT")))
        if (l.rfind("Font: ", 0) == 0) headings.push_back(l.substr(6));
    // Comparing whole lists catches a font that is missing, doubled or out of order, which the
    // first screen alone cannot show.
    EXPECT_EQ(headings, names);

    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.tmux.waitFor("Preview file saved as PREV.TXT in current directory."));
}

// On the shipped settings the viewer holds a preview past 400 lines: PgDn
// reaches the last font's FIGure, and no last-row notice says it was cut.
TEST(ScreensFlows, ALongPreviewIsReadToItsEnd) {
    START_PROGRAM(p);
    typeTopLine(p, "Hello, World");
    p.tmux.sendKeys({"M-q"});
    ASSERT_TRUE(p.tmux.waitFor("FIGure Viewer", std::chrono::seconds(60))) << p.tmux.capture();
    const auto prev = splitLines(readAll(p.home.dir / "PREV.TXT"));
    // Besides proving the length, this makes the step back of 20 lines from the end valid.
    ASSERT_GT(prev.size(), 400u);
    std::vector<std::string> last(prev.end() - 20, prev.end());
    for (size_t i = 0; i * 20 < prev.size() + 20; ++i)
        p.tmux.sendKeys({"PgDn"});
    // The last font's heading on the last page, and every line of plain
    // ASCII there as the file has it (a TOIlet font's lines are UTF-8).
    const std::string lastHeading = "Font: " + p.home.fontNames().back();
    ASSERT_NE(std::find(last.begin(), last.end(), lastHeading), last.end());
    ASSERT_TRUE(p.tmux.waitUntil(
        [&] {
            // Rows 2 to 21 hold the last 20 lines, each cut to the 80 columns of the pane. Lines
            // with non-ASCII bytes are passed over, because there 80 bytes are not 80 columns.
            for (int r = 0; r < 20; ++r) {
                const std::string& line = last[static_cast<size_t>(r)];
                if (std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; }))
                    continue;
                if (trimRight(p.row(2 + r)) != trimRight(line.substr(0, 80))) return false;
            }
            return true;
        },
        std::chrono::seconds(20)))
        << p.tmux.capture();
    EXPECT_EQ(trimRight(p.row(25)), "");
    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.tmux.waitFor("Preview file saved as PREV.TXT in current directory."));
}

TEST(ScreensFlows, FigureFromATextFileIsShownInTheViewer) {
    START_PROGRAM(p);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // program is asked for it. The pane runs in this directory, so the bare name is enough.
    std::ofstream(p.home.dir / "words.txt") << "Yo\n";
    p.tmux.sendKeys({"M-u"});
    ASSERT_TRUE(p.tmux.waitFor("Enter File Name of Text File:"));
    p.tmux.sendText("words.txt");
    p.tmux.sendKeys({"Enter"});
    ASSERT_TRUE(p.tmux.waitFor("FIGure Viewer", std::chrono::seconds(20))) << p.tmux.capture();
    auto lines = splitLines(readAll(p.home.dir / "FILEFIG.TXT"));
    // Without this an empty or absent file would let the loop below pass with nothing compared.
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < std::min<size_t>(lines.size(), 5); ++i)
        EXPECT_EQ(trimRight(p.row(2 + static_cast<int>(i))), trimRight(lines[i]));
    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.tmux.waitFor("FIGure saved as FILEFIG.TXT in current directory."));
}

TEST(ScreensFlows, AltTwoShowsTheCurrentFigure) {
    START_PROGRAM(p);
    typeTopLine(p, "Hey");
    p.tmux.sendKeys({"M-g"});
    ASSERT_TRUE(p.tmux.waitFor("FIGure saved as FIGURE.TXT in current directory.",
                               std::chrono::seconds(20)));
    p.tmux.sendKeys({"M-2"});
    ASSERT_TRUE(p.tmux.waitFor("FIGure Viewer")) << p.tmux.capture();
    auto lines = splitLines(readAll(p.home.dir / "FIGURE.TXT"));
    ASSERT_GE(lines.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trimRight(p.row(2 + i)), trimRight(lines[i]));
    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.onMainScreen());
}

TEST(ScreensFlows, ViewerPagesAndScrollsSideways) {
    START_PROGRAM(p);
    // Ten groups of ten characters make 100 columns, each group ending in its own digit, so any
    // sideways shift shows.
    const std::string wide = [] {
        std::string w;
        for (int i = 0; i < 10; ++i)
            w += "abcdefghi" + std::to_string(i);
        return w;
    }();
    {
        std::ofstream f(p.home.dir / "FIGURE.TXT", std::ios::binary);
        for (int i = 1; i <= 45; ++i)
            f << (i == 3 ? wide + "\r" : "line " + std::to_string(i)) << "\n";
    }
    p.tmux.sendKeys({"M-2"});
    ASSERT_TRUE(p.tmux.waitFor("FIGure Viewer")) << p.tmux.capture();
    auto topIs = [&](const std::string& first) {
        return p.tmux.waitUntil([&] { return trimRight(p.row(2)) == first; },
                                std::chrono::seconds(10));
    };
    ASSERT_TRUE(topIs("line 1"));
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"PgDn", "line 21"}, {"PgDn", "line 26"}, {"PgUp", "line 6"}, {"PgUp", "line 1"}};
    for (const auto& [key, first] : steps) {
        p.tmux.sendKeys({key});
        EXPECT_TRUE(topIs(first)) << key << "\n" << p.tmux.capture();
    }
    EXPECT_EQ(trimRight(p.row(21)), "line 20");
    p.tmux.sendKeys({"End"});
    EXPECT_TRUE(
        p.tmux.waitUntil([&] { return p.row(4) == wide.substr(20, 80); }, std::chrono::seconds(10)))
        << p.tmux.capture();
    p.tmux.sendKeys({"Home"});
    EXPECT_TRUE(
        p.tmux.waitUntil([&] { return p.row(4) == wide.substr(0, 80); }, std::chrono::seconds(10)));
    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.onMainScreen());
}

TEST(ScreensFlows, HelpThenCtrlHOpensTheDocumentation) {
    START_PROGRAM(p);
    p.tmux.sendKeys({"F1"});
    ASSERT_TRUE(p.tmux.waitFor("Press Ctrl+H now to view the documentation for the program."))
        << p.tmux.capture();
    EXPECT_NE(p.tmux.capture().find("   Alt+F   Choose a font"), std::string::npos);
    p.tmux.sendKeys({"C-h"});
    // The capital D keeps this from matching the help screen's own line about the documentation.
    ASSERT_TRUE(p.tmux.waitFor("Documentation")) << p.tmux.capture();
    std::string title = p.row(23);
    EXPECT_EQ(title.find("Marqueelab v1.15 By Brackenmoorly"), 0u) << title;
    EXPECT_EQ(title.find("Documentation   "), 38u) << title;
    auto doc = splitLines(readAll(p.home.dir / "MARQLAB.TXT"));
    ASSERT_FALSE(doc.empty());
    EXPECT_EQ(trimRight(p.row(2)), trimRight(doc[0].substr(0, 80)));
    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.onMainScreen());
}

TEST(ScreensFlows, VersionAndAboutScreensReturnOnAKey) {
    START_PROGRAM(p);
    p.tmux.sendKeys({"M-v"});
    ASSERT_TRUE(p.tmux.waitFor("FIGlet version: ")) << p.tmux.capture();
    EXPECT_NE(p.row(12).find("By Brackenmoorly   Version 1.15"), std::string::npos);
    EXPECT_NE(p.row(14).find("For support or bug reports, please email"), std::string::npos);
    p.tmux.sendKeys({"x"});
    ASSERT_TRUE(p.onMainScreen()) << p.tmux.capture();
    // The main screen's text alone does not prove the information screen was wiped, so its text
    // must be gone too.
    EXPECT_EQ(p.tmux.capture().find("FIGlet version: "), std::string::npos);

    p.tmux.sendKeys({"F6"});
    ASSERT_TRUE(p.tmux.waitFor("Marqueelab was made by")) << p.tmux.capture();
    // The offset counts bytes, not columns: a line-drawing character takes three bytes in UTF-8,
    // so one in front of the title would shift it.
    EXPECT_EQ(p.row(12).find("\u2500\u2500\u2500 Marqueelab was made by \u2500\u2500\u2500"), 24u);
    p.tmux.sendKeys({"Enter"});
    ASSERT_TRUE(p.onMainScreen()) << p.tmux.capture();
    EXPECT_EQ(p.tmux.capture().find("Marqueelab was made by"), std::string::npos);
}

} // namespace
