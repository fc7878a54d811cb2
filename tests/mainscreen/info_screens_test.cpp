/*
 * Draws the banner, help, version and about screens on a headless display and compares the rows,
 * colours and cursor they leave. Row strings count from 0 while cell columns count from 1, so
 * substr(15, 46) stands for columns 16 to 61. Keys are scripted before a screen runs, because one
 * that waits with no key left ends in ScriptExhausted. The last tests check which keys a wait
 * accepts and that it leaves none behind for the next read.
 */
#include "mainscreen/info_screens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "pc/keyboard.hpp"
#include "pc/mouse.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

namespace {

using namespace mql;
namespace keys = mql::pc::keys;

// Installs a new headless display as well as building the state, so call it before scripting keys
// or setting colours. Only the two version texts are filled in, which is enough for the screens
// that read no files.
AppState plainState() {
    pc::installHeadless();
    AppState s;
    s.versionText = "1.15";
    s.figletVersion = "2.2.5";
    return s;
}

std::string rowText(int row) {
    return pc::screenRowText(row);
}

// Cuts blanks at the end only; leading ones stay, so comparisons with the result also check the
// indentation.
std::string trimmed(std::string t) {
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// The help screen waits for its key; run it until the script runs out.
void runHelp(AppState& s) {
    // With nothing scripted, the wait for a key throws after the screen is drawn. Catching that
    // here leaves the finished help screen to be inspected.
    try {
        HelpScreen(s);
    } catch (const pc::ScriptExhausted&) {
    }
}

// resize also cuts, so a text longer than the width would lose its end without notice.
std::string padTo(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The artwork is drawn with these and blanks only.
bool artCharacters(const std::string& t) {
    // An empty or blank text passes too, which is why the callers also check that something was
    // drawn.
    return t.find_first_not_of(" _|/\\(),`") == std::string::npos;
}

TEST(Banner, ColoursAndPositionsAtEachCaller) {
    // Rows 1 and 8 are where the help and version screens below have their banner: the last line
    // stands four rows further down, on rows 5 and 12.
    for (int y : {1, 8, 18}) {
        AppState s = plainState();
        pc::setColor(7, 1); // the background in force, kept by foreground-only parts
        pc::clearScreen();
        DrawBanner(s, 16, y);
        for (int r = y; r <= y + 3; ++r) {
            std::string logo = rowText(r).substr(15, 46);
            EXPECT_TRUE(artCharacters(logo)) << r;
            EXPECT_NE(trimmed(logo), "") << r;
            EXPECT_EQ(trimmed(rowText(r).substr(61)), "") << r;
            EXPECT_EQ(pc::screenCell(r, 16).fg, 14);
            EXPECT_EQ(pc::screenCell(r, 16).bg, 1);
        }
        const int tail = y + 4;
        // Columns 16 to 27 of the fifth row hold the part of the logo that reaches below its
        // baseline; the credit starts right after it, in column 28.
        const std::string descender = rowText(tail).substr(15, 12);
        EXPECT_TRUE(artCharacters(descender));
        EXPECT_NE(trimmed(descender), "");
        // The tail hangs from a stroke of the logo's last row.
        for (size_t c = 0; c < descender.size(); ++c)
            if (descender[c] != ' ') {
                // Descender and logo both start at string index 15, so index 15 + c in the row
                // above is the cell directly over this stroke.
                EXPECT_NE(rowText(y + 3)[15 + c], ' ') << c;
            }
        EXPECT_EQ(pc::screenCell(tail, 27).fg, 14);
        EXPECT_EQ(rowText(tail).substr(27, 31), "By Brackenmoorly   Version 1.15");
        EXPECT_EQ(pc::screenCell(tail, 28).fg, 12);
        EXPECT_EQ(pc::screenCell(tail, 28).bg, 1);
        // The credit is 31 characters from column 28, and its first 27 end in column 54. That
        // leaves "1.15" in columns 55 to 58, the only part given a background of its own; column
        // 54 still has the one in force.
        for (int c = 55; c <= 58; ++c) {
            EXPECT_EQ(pc::screenCell(tail, c).fg, 12) << c;
            EXPECT_EQ(pc::screenCell(tail, c).bg, 0) << c;
        }
        EXPECT_EQ(pc::screenCell(tail, 54).bg, 1);
        // The cursor and colour are part of the result: text printed next starts in column 1 under
        // the banner, in colour 11.
        EXPECT_EQ(pc::cursorRow(), y + 5);
        EXPECT_EQ(pc::cursorCol(), 1);
        EXPECT_EQ(pc::screen().fg, 11);
    }
}

TEST(HelpScreen, ListsTheCommandsWithTheScrollLinesOnlyForTheMiniviewer) {
    // Thirteen lines for rows 7 to 19. Rows 20 and 21 are checked apart, since they depend on
    // scrollView.
    const std::vector<std::string> list = {
        " To choose a function, press Alt+Highlighted letter:",
        "   Alt+F   Choose a font",
        "   Alt+J   Set text justification",
        "   Alt+T   Change text",
        "   Alt+G   Process FIGure",
        "   Alt+Q   Create preview file (see MARQLAB.TXT)",
        "   Alt+W   Set output width",
        "   Alt+U   Make FIGure from a file",
        "   Alt+V   Display Version number",
        "   Alt+1   Set custom parameters",
        "   Alt+2   View current FIGure",
        "   Alt+E   Save current FIGure to an alternative file",
        "   Alt+N   Open Text Editor",
    };
    for (bool scrollView : {true, false}) {
        AppState s = plainState();
        s.scrollView = scrollView;
        runHelp(s);
        EXPECT_NE(trimmed(rowText(5)), ""); // the banner
        EXPECT_EQ(trimmed(rowText(6)), "");
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(trimmed(rowText(7 + static_cast<int>(i))), list[i]);
        EXPECT_EQ(pc::screenCell(7, 2).fg, 11);
        EXPECT_EQ(pc::screenCell(7, 2).bg, 0);
        // Without the miniviewer the two rows stay blank and the lines below do not move up.
        if (scrollView) {
            EXPECT_EQ(trimmed(rowText(20)), "   Arrows  Scroll the miniviewer");
            EXPECT_EQ(trimmed(rowText(21)),
                      "   Ctrl+Home  Return to top left of FIGure in the miniviewer");
        } else {
            EXPECT_EQ(trimmed(rowText(20)), "");
            EXPECT_EQ(trimmed(rowText(21)), "");
        }
        // The keys added since, in the rows left free: two to a row, each
        // half of the row, nothing in column 80.
        EXPECT_EQ(rowText(22).substr(0, 40), padTo("   Alt+C   Copy FIGure to the clipboard", 40));
        EXPECT_EQ(trimmed(rowText(22).substr(40)), "   Alt+K   FIGure as a code comment");
        EXPECT_EQ(trimmed(rowText(23)),
                  "Press Ctrl+H now to view the documentation for the program.");
        EXPECT_EQ(rowText(24).substr(0, 40), padTo("   F10     Quit Marqueelab", 40));
        EXPECT_EQ(trimmed(rowText(24).substr(40)), "   Alt+L   FIGure as a string literal");
        EXPECT_EQ(pc::screenCell(24, 4).fg, 11);
        EXPECT_EQ(pc::screenCell(24, 44).fg, 11);
        // Two to a row, the right one clear of the bottom right cell.
        EXPECT_EQ(rowText(25), std::string("   Alt+P   Colour the FIGure") + std::string(12, ' ') +
                                   "   Alt+X   Export it in colour" + std::string(10, ' '));
    }
}

TEST(HelpScreen, AnyOtherKeyReturnsAtOnceAndIsConsumed) {
    AppState s = plainState();
    // The second key is there to show that it is left alone: one read too many would empty the
    // script.
    pc::scriptKeys({'x', 'y'});
    HelpScreen(s);
    EXPECT_EQ(pc::headless().script.size(), 1u);                    // exactly one key read
    EXPECT_NE(rowText(23).find("Press Ctrl+H"), std::string::npos); // no viewer drawn
    EXPECT_EQ(pc::cursorRow(), 25);
    EXPECT_EQ(pc::screen().fg, 15);
    EXPECT_EQ(pc::screen().bg, 1);
}

TEST(HelpScreen, CtrlHOrBackspaceOpensTheDocumentation) {
    // Ctrl+H and the Backspace key both arrive as character 8.
    mqltest::Home home;
    AppState s = mqltest::startedState(home);
    pc::installHeadless();
    // The first key opens the viewer and Escape closes it. An empty script at the end shows that
    // both were read, while the frame is still on the screen to check.
    pc::scriptKeys({keys::Backspace, keys::Escape});
    HelpScreen(s);
    EXPECT_EQ(rowText(1), std::string(80, '\xDC')); // the viewer's frame
    EXPECT_NE(rowText(23).find("Documentation"), std::string::npos);
    EXPECT_TRUE(pc::headless().script.empty());
}

TEST(VersionScreen, ShowsTheBannerSupportAddressAndFigletVersion) {
    // The second version ends in a blank, as a cut-off version text may. The row is therefore
    // compared by length further down, 27 blanks + 16 characters of label + the version, because
    // trimming would lose that blank.
    for (std::string version : {"2.1.0", "2.0. "}) {
        AppState s = plainState();
        s.figletVersion = version;
        VersionScreen(s);
        EXPECT_EQ(trimmed(rowText(7)), "");
        EXPECT_NE(trimmed(rowText(8)), "");
        EXPECT_EQ(rowText(12).substr(54, 4), "1.15");
        EXPECT_EQ(pc::screenCell(12, 55).bg, 0);
        EXPECT_EQ(pc::screenCell(12, 55).fg, 12);
        EXPECT_EQ(trimmed(rowText(13)), "");
        EXPECT_EQ(trimmed(rowText(14)),
                  " For support or bug reports, please email support@marqueelab.org");
        EXPECT_EQ(rowText(15).substr(0, 27 + 16 + version.size()),
                  std::string(27, ' ') + "FIGlet version: " + version);
        EXPECT_EQ(pc::screenCell(15, 28).fg, 11);
        EXPECT_EQ(pc::screenCell(1, 1).bg, 0);
    }
}

TEST(AboutScreen, ShowsTheTitleAndTheAuthorArt) {
    AppState s = plainState();
    AboutScreen(s);
    EXPECT_EQ(trimmed(rowText(12)),
              std::string(24, ' ') + "\xC4\xC4\xC4 Marqueelab was made by \xC4\xC4\xC4");
    // 24 blanks and a title of 30 characters; the size check catches a title that is cut or has
    // gained something at its end.
    EXPECT_EQ(trimmed(rowText(12)).size(), 24u + 30u);
    // Widths are counted from column 15, where both rows begin, so the rows end in columns 64 and
    // 63.
    const size_t widths[] = {50, 49};
    for (int i = 0; i < 2; ++i) {
        std::string row = rowText(13 + i);
        EXPECT_EQ(row.substr(0, 14), std::string(14, ' '));
        EXPECT_NE(row[14], ' ');
        EXPECT_EQ(trimmed(row).size(), 14 + widths[i]);
        EXPECT_TRUE(artCharacters(row));
    }
    for (int r : {12, 13, 14}) {
        EXPECT_EQ(pc::screenCell(r, 30).fg, 14);
        EXPECT_EQ(pc::screenCell(r, 30).bg, 0);
    }
    EXPECT_EQ(trimmed(rowText(11)), "");
    EXPECT_EQ(trimmed(rowText(15)), "");
}

TEST(WaitForKey, KeysTypedAheadDoNotEndTheWait) {
    AppState s = plainState();
    // These keys are waiting before the screen is drawn. If one of them ended the wait, 'c' would
    // still be in the script afterwards; if one survived it, the last read would return it instead
    // of 0.
    pc::typeAhead({'a', keys::Enter, keys::F1});
    AboutScreen(s);
    pc::scriptKey('c');
    WaitForKey();
    EXPECT_TRUE(pc::headless().script.empty()); // it waited for the scripted key
    EXPECT_EQ(pc::readKey(), 0);
}

TEST(WaitForKey, DiscardsTheKeyAndAnyOthersWaiting) {
    pc::installHeadless();
    pc::scriptIdle();
    // Both keys arrive at once: 'a' is enough to end the wait, and 'b' must be thrown away with
    // it, or the next screen would take it as its own key.
    pc::scriptTogether({pc::keyEvent('a'), pc::keyEvent('b')});
    WaitForKey();
    EXPECT_EQ(pc::readKey(), 0);
}

} // namespace
