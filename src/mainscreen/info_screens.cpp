// The help, version and about pages, the banner they share and the
// wait-for-key routine. Only the help page can change the AppState: its
// documentation viewer may open the editor, which sets the status message.
#include "mainscreen/info_screens.hpp"

#include <array>
#include <string>

#include "console/mouse_driver.hpp"
#include "mainscreen/credits.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "viewers/page_viewer.hpp"

namespace mql {

namespace {

// Four rows of 46 and the tail of the q's descender, which the credit line
// continues on the fifth row; so M, a, r and q must fit in 12 columns.
constexpr std::array<const char*, 4> kLogo = {
    "|\\/|                     |     |              ",
    "|  | _    _       _   _  |  _  |_             ",
    "|  | _||`/ | | | /_) /_) |  _| | \\            ",
    "|  |(_|| \\_| \\_| \\_  \\_  | (_| |_/            ",
};
constexpr const char* kLogoTail = "           |";

constexpr std::array<const char*, 2> kAuthorArt = {
    "|_)   _  _,  _  | /  _   _   _ _   _   _   _ | \\ /",
    "|_)  |  (_| (_  |(  (/_ | | | | | (_) (_) |  |  /",
};

// Code page 437 character 196, the box-drawing horizontal line.
constexpr const char* kRule = "\xC4\xC4\xC4";

constexpr std::array<const char*, 13> kHelpLines = {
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

struct HelpEntry {
    int row, column;
    const char* text; // at most 39 characters
};
constexpr std::array<HelpEntry, 6> kAddedKeys = {{
    {22, 1, "   Alt+C   Copy FIGure to the clipboard"},
    {22, 41, "   Alt+K   FIGure as a code comment"},
    {24, 1, "   F10     Quit Marqueelab"},
    {24, 41, "   Alt+L   FIGure as a string literal"},
    {25, 1, "   Alt+P   Colour the FIGure"},
    {25, 41, "   Alt+X   Export it in colour"},
}};

} // namespace

void DrawBanner(const AppState& s, int x, int y) {
    pc::setForeground(14);
    for (int i = 0; i < 4; ++i) {
        pc::locate(y + i, x);
        pc::print(kLogo[i]);
    }
    pc::locate(y + 4, x);
    pc::print(kLogoTail);
    pc::setForeground(12);
    pc::locate(y + 4, x + 12);
    pc::printLine("By Brackenmoorly   Version " + s.versionText);
    // The version once more, on black, where the credit line already put it.
    pc::setColor(12, 0);
    pc::locate(y + 4, x + 39);
    pc::printLine(s.versionText);
    pc::setForeground(11);
}

void HelpScreen(AppState& s) {
    if (s.mousePresent) hidePointer();
    pc::setColor(15, 0);
    pc::clearScreen();
    DrawBanner(s, 16, 1);
    pc::locate(6, 1);
    pc::setForeground(11);
    pc::printLine();
    for (const char* line : kHelpLines)
        pc::printLine(line);
    if (s.scrollView) {
        pc::printLine("   Arrows  Scroll the miniviewer");
        pc::printLine("   Ctrl+Home  Return to top left of FIGure in the miniviewer");
    }
    // The keys added since, two to a row in the rows left free.
    for (const HelpEntry& entry : kAddedKeys) {
        pc::locate(entry.row, entry.column);
        pc::print(entry.text);
    }
    pc::locate(23, 1);
    pc::print("Press Ctrl+H now to view the documentation for the program.");
    if (pc::waitKey() == pc::keys::Backspace) viewFile(s, s.documentationFile);
    pc::locate(25, 1);
    pc::setColor(15, 1);
}

void VersionScreen(const AppState& s) {
    if (s.mousePresent) hidePointer();
    pc::setColor(15, 0);
    pc::clearScreen();
    DrawBanner(s, 16, 8);
    pc::setForeground(11);
    pc::locate(14, 1);
    pc::print(std::string(" For support or bug reports, please email ") + kSupportEmail);
    pc::locate(15, 1);
    pc::print("                           FIGlet version: " + s.figletVersion);
}

void AboutScreen(const AppState& s) {
    if (s.mousePresent) hidePointer();
    pc::setColor(14, 0);
    pc::clearScreen();
    pc::locate(12, 1);
    pc::print(std::string(24, ' ') + kRule + " Marqueelab was made by " + kRule);
    for (int i = 0; i < 2; ++i) {
        pc::locate(13 + i, 1);
        pc::print(std::string(14, ' ') + kAuthorArt[i]);
    }
}

void WaitForKey() {
    pc::discardKeys();
    pc::waitKey();
    pc::discardKeys();
}

} // namespace mql
