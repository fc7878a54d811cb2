// marqlab-keys: how anyone checks a terminal. Shows the code page 437 table
// and the 16 colours, logs the BIOS code of every key and the cell and units
// of every click, and the wheel's notches. Escape twice in a row ends it.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <string>

#include "console/mouse_driver.hpp"
#include "pc/code_page.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "term/terminal.hpp"

namespace {

using namespace mql::pc;
using namespace mql::term;

// Both ends count, so rows 4 to 24 hold 21 entries.
constexpr int kLogTop = 4, kLogBottom = 24, kLogCol = 40;
constexpr int kLogWidth = kScreenCols - kLogCol + 1;

// The count goes on rising after old lines are dropped, so an entry's number tells its place in
// the whole session.
struct KeysLog {
    std::deque<std::string> lines;
    int count = 0;
};

// Every entry is redrawn, since dropping the oldest moves the rest up a row; each row is blanked
// first so that a shorter text leaves no tail of a longer one.
void drawLog(const KeysLog& log) {
    setColor(7, 0);
    int row = kLogTop;
    for (const auto& line : log.lines) {
        blankCells(row, kLogCol, kLogWidth);
        locate(row, kLogCol);
        print(line.substr(0, kLogWidth));
        ++row;
    }
}

void addLog(KeysLog& log, const std::string& text) {
    ++log.count;
    std::string number = std::to_string(log.count);
    // Pads to four places, so 7 gets three blanks in front; from 10000 on the number just grows
    // wider.
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    log.lines.push_back(number + " " + text);
    while (static_cast<int>(log.lines.size()) > kLogBottom - kLogTop + 1)
        log.lines.pop_front();
    drawLog(log);
}

std::string hexDigit(int v) {
    return std::string(1, "0123456789ABCDEF"[v & 15]);
}

void drawTable(bool mouse) {
    setColor(7, 0);
    clearScreen();
    setColor(14, 0);
    locate(1, 1);
    print("marqlab-keys: press keys, click the mouse; Escape twice ends");
    setColor(7, 0);
    locate(2, 1);
    print(mouse ? "Mouse: present" : "Mouse: none");
    locate(3, 1);
    print("    0 1 2 3 4 5 6 7 8 9 A B C D E F");
    for (int hi = 0; hi < 16; ++hi) {
        locate(4 + hi, 1);
        std::string row = hexDigit(hi) + "x  ";
        for (int lo = 0; lo < 16; ++lo) {
            // Row 4, column 1 gives 4 * 16 + 1 = 65, the letter A.
            row += static_cast<char>(hi * 16 + lo);
            if (lo < 15) row += ' ';
        }
        print(row);
    }
    locate(21, 1);
    print("Background:");
    locate(22, 1);
    print("Foreground:");
    for (int c = 0; c < 16; ++c) {
        // Each number fills three cells, matching the step of 3 between columns: 12 starts at 13 +
        // 36 = 49.
        std::string n = (c < 10 ? " " : "") + std::to_string(c) + " ";
        locate(21, 13 + c * 3);
        setColor(c < 8 ? 15 : 0, c);
        print(n);
        locate(22, 13 + c * 3);
        setColor(c, 0);
        print(n);
    }
    setColor(14, 0);
    locate(3, kLogCol);
    print("Keys and clicks:");
    locate(25, 1);
    setColor(7, 0);
    print("Escape twice ends.");
    showCursor(false);
}

void run() {
    bool mouse = mql::resetMouse();
    if (mouse) mql::showPointer();
    drawTable(mouse);
    KeysLog log;
    bool lastWasEscape = false;
    bool wasLeft = false, wasRight = false;
    for (;;) {
        if (int k = readKey()) {
            addLog(log, "Key: " + describeKey(k));
            // Tested before lastWasEscape is updated; the other way round a single Escape would
            // end the run.
            if (k == keys::Escape && lastWasEscape) return;
            lastWasEscape = k == keys::Escape;
            continue;
        }
        bool left = false, right = false;
        int x = 0, y = 0, wheel = 0;
        if (mouse) mql::readMouse(left, right, x, y, wheel);
        // With no button change and no wheel turn it waits instead of spinning, so pointer
        // movement alone is not logged. Without a mouse the values keep their defaults and this
        // branch is always taken.
        if (left == wasLeft && right == wasRight && wheel == 0) {
            waitForInput();
            continue;
        }
        std::string where = "row " + std::to_string(mql::unitsToRow(y)) + " col " +
                            std::to_string(mql::unitsToColumn(x)) + " x " + std::to_string(x) +
                            " y " + std::to_string(y);
        if (wheel)
            addLog(log, std::string(wheel < 0 ? "Wheel up " : "Wheel down ") +
                            std::to_string(std::abs(wheel)) + ": " + where);
        // Only the change from up to down is logged. A release gets this far too, to clear the
        // remembered state so that the next press counts.
        if (left && !wasLeft) addLog(log, "Click: " + where);
        if (right && !wasRight) addLog(log, "Right click: " + where);
        wasLeft = left;
        wasRight = right;
        // Clicks, releases and wheel turns break a pair: Escape, click, Escape does not end the
        // program.
        lastWasEscape = false;
    }
}

} // namespace

int main() {
    std::string problem;
    auto terminal = makeTerminalBackend(problem);
    if (!terminal) {
        std::fprintf(stderr, "marqlab-keys needs a full-screen terminal: %s\n",
                     printableUtf8(problem).c_str());
        return 1;
    }
    installBackend(std::move(terminal));
    try {
        run();
        setColor(7, 0);
        clearScreen();
        printLine("marqlab-keys ended.");
        showCursor(true);
    } catch (const QuitRequested&) {
        // Ended on the too-small notice: the terminal is restored already.
    } catch (const std::exception& e) {
        // Comes before the message, so that the text is not written while the full-screen display
        // is still up.
        shutdownPlatform();
        std::fprintf(stderr, "marqlab-keys: %s\n", printableUtf8(e.what()).c_str());
        return 1;
    }
    // Reached after a normal end and after QuitRequested, both giving status 0.
    shutdownPlatform();
    return 0;
}
