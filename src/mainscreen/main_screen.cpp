#include "mainscreen/main_screen.hpp"

#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "pc/screen.hpp"
#include "viewers/mini_viewer.hpp"

namespace mql {

namespace {

using namespace pc;

void printIn(int fg, int bg, const std::string& utf8) {
    setColor(fg, bg);
    printText(utf8);
}

// The fields are all eight characters wide; 0 and any unlisted value show as Left.
std::string justificationField(int justification) {
    switch (justification) {
    case 1: return " Right  ";
    case 2: return " Middle ";
    default: return " Left   ";
    }
}

// The second row starts at column 1 of the row below the first. Nothing is
// written past the bottom right cell, so a long message never scrolls the
// screen.
void printStatus(const StatusMessage& message) {
    const bool twoLines = message.twoRows();
    int row = twoLines ? 23 : 24;
    std::vector<std::string> text =
        splitCharacters(twoLines ? message.first : columnSlice(message.first, 1, 79));
    const size_t secondStarts = text.size();
    if (twoLines) {
        auto second = splitCharacters(message.second);
        text.insert(text.end(), second.begin(), second.end());
    }
    locate(row, 1);
    int col = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string& c = text[i];
        if (twoLines && i == secondStarts) {
            if (row == kScreenRows) break;
            ++row;
            col = 1;
            locate(row, col);
        }
        const int width = characterColumns(c);
        if (col + width - 1 > kScreenCols) {
            if (row == kScreenRows) break;
            ++row;
            col = 1;
            locate(row, col);
        }
        printText(c);
        col += width;
    }
}

} // namespace

void drawTextArea(const AppState& s) {
    locate(3, 1);
    printIn(15, 1, "T");
    printIn(7, 1, "ext:");
    setColor(0, 7);
    for (int row = 4; row <= 7; ++row) {
        locate(row, 1);
        print(std::string(80, ' '));
    }
    // A line longer than 80 runs on into the next row, where the next line
    // overwrites its start, as the PC's print does.
    for (int i = 0; i < 4; ++i) {
        locate(4 + i, 1);
        printText(s.textLines[static_cast<size_t>(i)]);
    }
}

void MainScreenRedraw(AppState& s) {
    if (s.mousePresent) {
        showPointer();
        hidePointer();
    }
    setColor(15, 1);
    clearScreen();
    locate(1, 1);
    showCursor(false);

    printIn(15, 1, "F");
    printIn(7, 1, "ont: ");
    // The field ends before the rule in column 32; a long name is cut to fit.
    const std::string index = ", " + std::to_string(s.fontIndex) + " ";
    const int room = 31 - 7 + 1 - 1 - static_cast<int>(index.size());
    printIn(0, 7, " " + fitName(currentFontName(s), room) + index);

    const std::string rule(4, '\xC4');
    setColor(14, 1);
    locate(1, 32);
    print(rule + " Marqueelab by Brackenmoorly " + rule);
    locate(2, 32);
    print("Alt+G process FIGure  Alt+W set width");
    locate(3, 32);
    print("  ESC to quit   F1 for further help  ");

    locate(2, 1);
    printIn(15, 1, "J");
    printIn(7, 1, "ustify: ");
    printIn(0, 7, justificationField(s.justification));

    drawTextArea(s);

    locate(9, 1);
    setColor(15, 1);
    if (s.scrollView) {
        redrawMiniViewer(s);
    } else {
        for (int i = 0; i < 15; ++i) {
            locate(9 + i, 1);
            printTextIn(s.capturedLines[static_cast<size_t>(i)], 79);
        }
    }

    setColor(15, 1);
    printStatus(s.statusMessage);
    setColor(7, 1);
    if (s.mousePresent) {
        showPointer();
        showPointer();
    }
    s.statusMessage.clear();
}

} // namespace mql
