// The drop-down list behind Alt+F. It polls the keyboard and the mouse in
// its own loop over the main screen, in skip mode.
#include "fonts/font_chooser.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "console/mouse_driver.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

constexpr int kListRows = 11;
constexpr int kListLeft = 7;
constexpr int kListWidth = 12;
constexpr int kArrowColumn = 19;
// The readings a button held on an arrow takes before it moves the list again.
constexpr int kRepeatReadings = 50;

const std::string& nameOf(const AppState& s, int index) {
    static const std::string none;
    if (index < 0 || index >= s.fonts.fontCount ||
        index >= static_cast<int>(s.fonts.displayName.size()))
        return none;
    return s.fonts.displayName[index];
}

void drawList(const AppState& s, int selected) {
    for (int row = 1; row <= kListRows; ++row)
        platform::blankCells(row, kListLeft, kListWidth);
    for (int k = 1; k <= kListRows; ++k) {
        int entry = selected + k - 1;
        platform::locate(k, kListLeft);
        if (entry < s.fonts.fontCount)
            platform::print(" " + nameOf(s, entry).substr(0, 8) + "  ");
        else
            platform::print(std::string(10, ' '));
    }
    platform::locate(1, kArrowColumn);
    platform::print("\x18");
    platform::locate(kListRows, kArrowColumn);
    platform::print("\x19");
    platform::locate(1, 9 + static_cast<int>(nameOf(s, selected).size()));
}

struct Pointer {
    bool left = false;
    int row = 0;
    int col = 0;
};

Pointer readPointer() {
    bool left = false, right = false;
    int x = 0, y = 0;
    readMouse(left, right, x, y);
    return Pointer{left, unitsToRow(y), unitsToColumn(x)};
}

// The key the pointer stands for, if any; may move `selected` (a list click).
// `held` tells that the button is still down after the readings.
int pointerKey(int& selected, bool& held) {
    using namespace platform::keys;
    Pointer p = readPointer();
    if (!p.left) return 0;
    int key = 0;
    if (p.row >= 1 && p.row <= kListRows && p.col >= kListLeft && p.col < kListLeft + kListWidth) {
        selected += p.row - 1;
        key = Enter;
        waitForLeftRelease();
    } else if (p.row == 1 && p.col == kArrowColumn) {
        key = Up;
    } else if (p.row == kListRows && p.col == kArrowColumn) {
        key = Down;
    } else if ((p.row >= 1 && p.row <= kListRows && (p.col < 6 || p.col > kArrowColumn)) ||
               p.row >= 12) {
        key = Escape;
        waitForLeftRelease();
    }
    held = true;
    for (int i = 0; i < kRepeatReadings && held; ++i)
        held = readPointer().left;
    return key;
}

int letterMatch(const AppState& s, int key) {
    char wanted = static_cast<char>(std::tolower(key));
    for (int i = 0; i < s.fonts.fontCount; ++i) {
        const std::string& name = nameOf(s, i);
        if (!name.empty() && std::tolower(static_cast<unsigned char>(name[0])) == wanted) return i;
    }
    return -1;
}

bool isLetter(int key) {
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
}

} // namespace

void FontChooser(AppState& s) {
    using namespace platform::keys;
    if (s.fonts.fontCount <= 0) {
        // Nothing to choose from: the clamp would have no valid index.
        platform::beep();
        return;
    }
    int selected = std::clamp(s.fontIndex, 0, s.fonts.fontCount - 1);
    platform::setColor(0, 7);
    drawList(s, selected);
    for (;;) {
        int key = platform::readKey();
        bool held = false;
        if (s.mousePresent) {
            if (int k = pointerKey(selected, held)) key = k;
        }
        if (key == Up) selected -= 1;
        if (key == Down) selected += 1;
        if (key == PgUp) selected -= 10;
        if (key == PgDn) selected += 10;
        if (key == Escape) {
            s.statusMessage = "Font selection cancelled";
            break;
        }
        selected = std::clamp(selected, 0, s.fonts.fontCount - 1);
        if (key == Enter) {
            s.fontIndex = selected;
            break;
        }
        if (isLetter(key)) {
            if (int found = letterMatch(s, key); found >= 0) selected = found;
        }
        if (key != 0) drawList(s, selected);
        // Readings cost nothing here, so a held button moves once per input
        // event, and only after the move has been drawn.
        if (key == 0 || held) platform::waitForInput();
    }
}

} // namespace mql
