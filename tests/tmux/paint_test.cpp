// Alt+P and Alt+X in the real binary, in a real terminal: the recipe on the
// screen in 16 colours, and the files it exports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tmux/screen_steps.hpp"
#include "tmux/tmux_session.hpp"

namespace {

using mqltest::paneRow;
using mqltest::readFile;
using mqltest::waitForRow;

// Rows [first, last] of the pane with their SGR sequences.
std::string colouredRows(const mqltest::TmuxSession& t, int first, int last) {
    std::istringstream lines(t.capture(true));
    std::string line, out;
    for (int i = 1; i <= last && std::getline(lines, line); ++i)
        if (i >= first) out += line + "\n";
    return out;
}

// Every parameter of every SGR in the text.
std::set<int> sgrParameters(const std::string& text) {
    std::set<int> params;
    static const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), sgr);
         it != std::sregex_iterator(); ++it) {
        std::stringstream list((*it)[1].str());
        std::string p;
        while (std::getline(list, p, ';'))
            params.insert(p.empty() ? 0 : std::stoi(p));
    }
    return params;
}

bool only16Colours(const std::set<int>& params) {
    for (int p : params)
        if (p == 38 || p == 48 || (p > 49 && p < 90) || p > 107) return false;
    return true;
}

TEST(PaintFlows, RecipeOnScreenInSixteenColoursAndEveryExportWritten) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    // NO_COLOR is the user's wish for other programs' output, not for a file asked for.
    auto env = dir.env();
    env.push_back("NO_COLOR=1");
    mqltest::TmuxSession t(dir.path(), {dir.program()}, env);
    ASSERT_TRUE(mqltest::welcomed(t));

    t.sendKeys({"M-x"});
    ASSERT_TRUE(waitForRow(t, 24, "No FIGure to copy - press Alt+G first")) << t.capture();

    ASSERT_TRUE(mqltest::figureMade(t, "Marqueelab"));
    const std::string plain = colouredRows(t, 9, 21);
    const std::string figure = readFile(dir / "FIGURE.TXT");

    // A recipe that does not parse beeps and keeps the box.
    t.sendKeys({"M-p"});
    ASSERT_TRUE(waitForRow(t, 24, "Colour:")) << t.capture();
    EXPECT_EQ(paneRow(t, 23),
              "none  red  bright red  #rrggbb  rainbow  metal  #ff0000 #0000ff [h|v|d]  on <c>");
    t.sendText("#ff0000 purple");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.inputTaken());
    EXPECT_EQ(paneRow(t, 24), "Colour: #ff0000 purple");
    for (int i = 0; i < 6; ++i)
        t.sendKeys({"BSpace"});
    t.sendText("#0000ff");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(waitForRow(t, 24, "Colour: #ff0000 #0000ff")) << t.capture();
    const std::string painted = colouredRows(t, 9, 21);
    EXPECT_NE(painted, plain);
    EXPECT_TRUE(only16Colours(sgrParameters(painted))) << painted;
    // Light red (or red) at the left, blue at the right, the window still blue.
    const auto params = sgrParameters(painted);
    EXPECT_TRUE(params.count(31) || params.count(91)) << painted;
    EXPECT_TRUE(params.count(94)) << painted;
    for (int p : params) {
        if ((p >= 40 && p <= 47) || p >= 100) {
            EXPECT_EQ(p, 44) << painted;
        }
    }

    // The full-screen viewer shows the same colours.
    t.sendKeys({"M-2"});
    ASSERT_TRUE(t.waitFor("FIGure Viewer")) << t.capture();
    const std::string viewed = colouredRows(t, 2, 21);
    EXPECT_TRUE(only16Colours(sgrParameters(viewed))) << viewed;
    EXPECT_TRUE(sgrParameters(viewed).count(94)) << viewed;
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("Alt+G process FIGure")) << t.capture();

    // So does the chooser's sample.
    t.sendKeys({"M-f"});
    ASSERT_TRUE(mqltest::TmuxSession::waitUntil(
        [&] { return paneRow(t, 11).find(" rows, ") != std::string::npos; },
        std::chrono::seconds(20)))
        << t.capture();
    const std::string sample = colouredRows(t, 12, 22);
    EXPECT_TRUE(only16Colours(sgrParameters(sample))) << sample;
    EXPECT_TRUE(sgrParameters(sample).count(94)) << sample;
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("Font selection cancelled")) << t.capture();

    // Alt+X: an unknown format keeps the box; each known one writes its file.
    t.sendKeys({"M-x"});
    ASSERT_TRUE(
        waitForRow(t, 23, "Export: ansi  html  svg  irc  issue  motd  update-motd  (blank: none)"))
        << t.capture();
    t.sendText("pdf");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.inputTaken());
    EXPECT_EQ(paneRow(t, 24), "Format: pdf");
    t.sendKeys({"BSpace", "BSpace", "BSpace"});
    t.sendText("ansi24");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(waitForRow(t, 24, "Saved as FIGURE.ANS in current directory.")) << t.capture();
    const std::string ansi = readFile(dir / "FIGURE.ANS");
    EXPECT_NE(ansi.find("38;2;255;0;0m"), std::string::npos);
    EXPECT_EQ(std::regex_replace(ansi, std::regex("\x1b\\[[0-9;]*m"), ""), figure);

    struct Export {
        const char* format;
        const char* file;
        const char* mark; // something only a coloured file of its kind holds
    };
    for (const Export& e :
         {Export{"html", "FIGURE.HTM", "<span style=\"color:#"},
          Export{"svg", "FIGURE.SVG", "<title>Marqueelab</title>"},
          Export{"irc", "FIGURE.IRC", "\x03"}, Export{"issue", "ISSUE.TXT", "\\e{"},
          Export{"motd", "MOTD.TXT", "\x1b["},
          Export{"update-motd", "60-marqlab", "#!/bin/sh\n"}}) {
        SCOPED_TRACE(e.format);
        t.sendKeys({"M-x"});
        ASSERT_TRUE(waitForRow(t, 24, "Format:")) << t.capture();
        t.sendText(e.format);
        t.sendKeys({"Enter"});
        ASSERT_TRUE(t.waitFor(std::string("Saved as ") + e.file + " in current directory."))
            << t.capture();
        EXPECT_NE(readFile(dir / e.file).find(e.mark), std::string::npos);
    }
    struct stat st {};
    ASSERT_EQ(stat((dir / "60-marqlab").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // No scratch file is left beside them, and FIGURE.TXT never changed.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".mqlout-", 0), std::string::npos);
    EXPECT_EQ(readFile(dir / "FIGURE.TXT"), figure);

    // Blank is none: nothing written.
    t.sendKeys({"M-x"});
    ASSERT_TRUE(waitForRow(t, 24, "Format:")) << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(waitForRow(t, 24, "Nothing exported")) << t.capture();
}

TEST(PaintFlows, AWideFigureForALoginTerminalIsSavedWithAWarning) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    // The recipe at start comes from the settings.
    dir.addSettings("colour=red\n");
    mqltest::TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(mqltest::welcomed(t));
    t.sendKeys({"M-w"});
    ASSERT_TRUE(t.waitFor("Output Width")) << t.capture();
    t.sendKeys({"BSpace", "BSpace"});
    t.sendText("200");
    t.sendKeys({"Enter", "M-t"});
    ASSERT_TRUE(t.waitFor("Type text and press ENTER."));
    t.sendText("Marqueelab Marqueelab");
    t.sendKeys({"Enter", "M-g"});
    ASSERT_TRUE(t.waitFor("FIGure saved as FIGURE.TXT in current directory.")) << t.capture();
    t.sendKeys({"M-x"});
    ASSERT_TRUE(t.waitFor("Format:")) << t.capture();
    t.sendText("issue");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("Wider than 80 columns: a login terminal may wrap it")) << t.capture();
    EXPECT_EQ(paneRow(t, 23), "Saved as ISSUE.TXT in current directory.");
    EXPECT_NE(readFile(dir / "ISSUE.TXT").find("\\e{red}"), std::string::npos);
}

} // namespace
