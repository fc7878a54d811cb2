/*
 * Runs the main screen: a loop polls the mouse and the keyboard, reduces both to one key code and
 * hands it to dispatch, which runs the bound command and says whether the screen must be painted
 * again. Clicks become keys through a table of screen areas, while wheel turns bypass dispatch and
 * scroll the FIGure directly. Commands report through the shared AppState, whose statusMessage the
 * next redraw prints and then clears. The loop has no exit of its own and ends when an exception,
 * such as the one Quit throws, passes through it.
 */
#include "mainscreen/command_loop.hpp"

#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "console/mouse_driver.hpp"
#include "figure/figure_commands.hpp"
#include "figure/figure_literal.hpp"
#include "fonts/font_chooser.hpp"
#include "mainscreen/credits.hpp"
#include "mainscreen/info_screens.hpp"
#include "mainscreen/main_screen.hpp"
#include "mainscreen/option_commands.hpp"
#include "mainscreen/paint_commands.hpp"
#include "os/files.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"
#include "viewers/mini_viewer.hpp"
#include "viewers/page_viewer.hpp"

namespace mql {

namespace {

using namespace pc;
using namespace os;

// Rows and columns count from 1 and both column bounds are inclusive.
struct HotSpot {
    int row, firstCol, lastCol, key;
};

// Tested one by one, in this order.
constexpr HotSpot kHotSpots[] = {
    {1, 1, 20, keys::AltF},  {2, 1, 17, keys::AltJ}, {2, 32, 51, keys::AltG},
    {2, 54, 68, keys::AltW}, {3, 1, 6, keys::AltT},  {3, 34, 44, keys::Escape},
    {3, 48, 66, keys::F1},   {4, 1, 80, keys::AltT}, {5, 1, 80, keys::AltT},
    {6, 1, 80, keys::AltT},  {7, 1, 80, keys::AltT},
};

// Returns 0 when the cell belongs to no area. The loop does not stop at a match, so if two areas
// overlapped, the later one would win. Row 3, column 40 lies within 34 to 44 and gives Escape.
int hotSpotKey(int row, int col) {
    int key = 0;
    for (const auto& h : kHotSpots)
        if (row == h.row && col >= h.firstCol && col <= h.lastCol) key = h.key;
    return key;
}

void Quip(AppState& s) {
    // Static, so the generator is seeded once, on the first call, and goes on from there.
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int index = static_cast<int>(unit(generator) * 10);
    // A draw of 0.37 gives index 3. Rounding in the distribution can yield 1.0 itself, hence 10,
    // so the index is held to 9; quips must have at least ten entries.
    if (index > 9) index = 9;
    s.statusMessage = s.quips[static_cast<size_t>(index)];
}

void BannerFlash(AppState& s) {
    // Column 16, row 18: the banner covers rows 18 to 22 until the redraw that follows this
    // command wipes it.
    DrawBanner(s, 16, 18);
    pauseOneSecond();
    s.statusMessage = "Marqueelab version " + s.versionText;
}

// Runs the command bound to the key. True when a full redraw should follow.
bool dispatch(AppState& s, int key) {
    switch (key) {
    case keys::AltF: inSkipMode(s, FontChooser); return true;
    case keys::AltT: EnterText(s); return true;
    case keys::AltG:
        if (s.mousePresent) hidePointer();
        s.figureChanged = true;
        reportingWriteFailures(s, ProcessFigure);
        return true;
    case keys::AltJ: NextJustification(s); return true;
    case keys::AltW: SetOutputWidth(s); return true;
    case keys::AltQ: reportingWriteFailures(s, PreviewAllFonts); return true;
    // F10 is how other full-screen programs (mc, htop) are left.
    case keys::Escape:
    // Quit never returns, so control does not run on into the Alt+V case.
    case keys::F10: Quit(s);
    case keys::AltV:
        VersionScreen(s);
        waitKey();
        return true;
    case keys::AltU: reportingWriteFailures(s, FigureFromFile); return true;
    case keys::F1:
        if (s.mousePresent) hidePointer();
        HelpScreen(s);
        return true;
    case keys::Alt1: SetCustomParameters(s); return true;
    case keys::AltE: SaveFigureAs(s); return true;
    case keys::AltC:
        // Users whose terminal must not be handed clipboard sequences.
        if (s.noClipboard) {
            beep();
            return false;
        }
        CopyFigure(s);
        return true;
    case keys::AltK: CommentFigure(s); return true;
    case keys::AltL: LiteralFigure(s); return true;
    case keys::AltP: SetColourRecipe(s); return true;
    case keys::AltX: ExportFigure(s); return true;
    case keys::AltEquals: Quip(s); return true;
    case keys::AltMinus: BannerFlash(s); return true;
    case keys::Alt2: inSkipMode(s, [](AppState& st) { viewFile(st, "FIGURE.TXT"); }); return true;
    case keys::AltN: OpenTextEditor(s); return true;
    case keys::F6:
        if (s.mousePresent) hidePointer();
        AboutScreen(s);
        WaitForKey();
        return true;
    case keys::Up:
    case keys::Down:
    case keys::Left:
    case keys::Right:
    // False, because scrolling needs no repaint of the whole main screen.
    case keys::CtrlHome: handleScrollKey(s, key); return false;
    default: beep(); return false;
    }
}

// The wheel scrolls the FIGure as the arrow keys do, kWheelLines a notch.
void scrollByWheel(AppState& s, int notches) {
    // The sign gives the direction and the size the distance: -2 sends Up 2 * kWheelLines times.
    const int key = notches < 0 ? keys::Up : keys::Down;
    for (int i = 0; i < kWheelLines * std::abs(notches); ++i)
        handleScrollKey(s, key);
}

} // namespace

void CommandLoop(AppState& s) {
    MainScreenRedraw(s);
    for (;;) {
        bool left = false, right = false;
        int x = 0, y = 0, wheel = 0;
        if (s.mousePresent) readMouse(left, right, x, y, wheel);
        int key = readKey();
        if (s.mousePresent && left) {
            // A click on a hot spot replaces a key read in the same pass; a click elsewhere leaves
            // that key in force.
            if (int hot = hotSpotKey(unitsToRow(y), unitsToColumn(x))) key = hot;
            // Without this wait, a button still held down would trigger the command again on the
            // next pass.
            waitForLeftRelease();
        }
        if (wheel) scrollByWheel(s, wheel);
        if (!key && wheel) continue;
        if (!key) {
            waitForInput();
            continue;
        }
        // Stays true if dispatch throws bad_alloc, so the half-drawn screen is repainted and the
        // message shown.
        bool redraw = true;
        try {
            redraw = dispatch(s, key);
        } catch (const std::bad_alloc&) {
            // A command that runs out of memory is abandoned; the program goes on.
            s.statusMessage = "Not enough memory for that command";
        }
        if (redraw) {
            // Notches turned while the command had the screen are not for the FIGure.
            if (s.mousePresent) readWheel();
            MainScreenRedraw(s);
        }
    }
}

void Quit(AppState& s) {
    if (s.mousePresent) hidePointer();
    setColor(7, 0);
    clearScreen();
    printLine("          Marqueelab, version " + s.versionText);
    printLine(std::string(" By Brackenmoorly (") + kAuthorEmail + ")");
    printLine(std::string(44, '-'));
    printLine(kWebAddress);
    // Must come before the throw, since nothing after it in this function would run.
    RemoveWorkspace(s);
    throw RunEnded{0};
}

} // namespace mql
