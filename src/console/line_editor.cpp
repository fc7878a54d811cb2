#include "console/line_editor.hpp"

#include <algorithm>

#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

using namespace platform;

constexpr int kMaxLength = 128;
// The emulated cell has scan lines 0 to 7.
constexpr int kBottomScanLine = 7;

void showMode(bool insert) {
    if (insert)
        setCursorShape(kBottomScanLine - 1, kBottomScanLine);
    else
        setCursorShape((kBottomScanLine + 1) / 2, kBottomScanLine);
}

} // namespace

EditExit editLine(int column, int row, std::string& text, int width, PasteCarry* carry) {
    const int left = column;
    const int right = column + width - 1;
    locate(row, column);
    std::string work = text.substr(0, kMaxLength);
    auto length = [&] { return static_cast<int>(work.size()); };
    const bool atStart = carry && carry->atStart;
    int cursorCol = atStart ? left : std::min(left + length(), right);
    int pos = atStart ? 1 : length() + 1; // 1-based text position under the cursor
    bool insert = true;
    // Every call starts in insert mode, so the cursor must say so even when
    // the last line or prompt was left in overwrite mode.
    showMode(insert);
    int beepMemory = 0; // no key
    int key = 0;
    // The rest of a paste the line could not take is dropped; one bell for it.
    bool pasteRefused = carry && carry->belled;
    auto carried = [&](bool goesOn) {
        if (!carry) return;
        carry->atStart = goesOn;
        carry->belled = goesOn && pasteRefused;
    };

    auto stepRight = [&] {
        ++pos;
        if (cursorCol != right) ++cursorCol;
    };
    auto stepLeft = [&] {
        --pos;
        if (cursorCol != left) --cursorCol;
    };

    for (;;) {
        locate(row, left);
        int first = std::max(pos - (cursorCol - left), 1);
        std::string shown = first <= length() ? work.substr(static_cast<size_t>(first - 1),
                                                            static_cast<size_t>(width))
                                              : std::string();
        shown.resize(static_cast<size_t>(std::max(width, 0)), ' ');
        print(shown);
        locate(row, cursorCol);
        showCursor(true);

        // A key held down beeps once: its repeats are dropped until another key comes.
        do {
            key = waitKey();
        } while (key == beepMemory);
        beepMemory = 0;
        const bool pasted = lastKeyPasted();
        if (!pasted) pasteRefused = false;
        showCursor(false);
        bool beeped = false;
        auto refuse = [&] {
            beeped = true;
            if (pasted) {
                if (!pasteRefused) pasteBeep();
                pasteRefused = true;
                // Only this line's part: the paste goes on after its next line break.
                dropPastedKeys(carry != nullptr);
                return;
            }
            beep();
            beepMemory = key;
        };

        if (key == keys::Enter && pasted) {
            text = work;
            carried(true);
            return EditExit::LineBreak;
        }
        carried(false);
        switch (key) {
        case keys::Enter: text = work; return EditExit::Enter;
        case keys::Escape: return EditExit::Escape;
        case keys::Up: text = work; return EditExit::Up;
        case keys::Down: text = work; return EditExit::Down;
        case keys::Backspace:
            if (pos == 1) {
                refuse();
            } else {
                if (pos <= length() + 1) work.erase(static_cast<size_t>(pos - 2), 1);
                stepLeft();
            }
            break;
        case keys::Left:
            if (pos == 1)
                refuse();
            else
                stepLeft();
            break;
        case keys::Right:
            if (pos == kMaxLength + 1)
                refuse();
            else
                stepRight();
            break;
        case keys::Home:
            pos = 1;
            cursorCol = left;
            break;
        case keys::End:
            pos = length() + 1;
            cursorCol = std::min(left + length(), right);
            break;
        case keys::Ins:
            insert = !insert;
            showMode(insert);
            break;
        case keys::Del:
            if (pos <= length()) work.erase(static_cast<size_t>(pos - 1), 1);
            break;
        default:
            if (isExtended(key) || key < 32 || key > 255) {
                refuse();
                break;
            }
            if (pos > kMaxLength) {
                refuse();
            } else if (pos <= length()) {
                if (!insert)
                    work[static_cast<size_t>(pos - 1)] = static_cast<char>(key);
                else if (length() == kMaxLength)
                    refuse();
                else
                    work.insert(static_cast<size_t>(pos - 1), 1, static_cast<char>(key));
            } else {
                work.resize(static_cast<size_t>(pos - 1), ' ');
                work.push_back(static_cast<char>(key));
            }
            if (!beeped) stepRight();
            break;
        }
    }
}

} // namespace mql
