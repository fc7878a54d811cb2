#include "console/line_editor.hpp"

#include <algorithm>
#include <vector>

#include "pc/code_page.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

using namespace pc;

// Longer text passed in is cut to this length, and the cut text is what gets stored unless the
// edit ends with Escape.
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

std::string typedCharacter(int key, bool& lacking) {
    lacking = false;
    if (isCharKey(key)) {
        const auto cp = static_cast<char32_t>(key - kCharKey);
        if (!unicodeText() && unicodeToCp437(cp) == 0) {
            lacking = true;
            return {};
        }
        return keyCharacter(key);
    }
    if (isExtended(key) || key < 32 || key > 255) return {};
    return keyCharacter(key);
}

EditExit editLine(int column, int row, std::string& text, int width, PasteCarry* carry) {
    const int left = column;
    locate(row, column);
    std::vector<std::string> work = splitCharacters(text);
    if (work.size() > kMaxLength) work.resize(kMaxLength);
    auto length = [&] { return static_cast<int>(work.size()); };
    // Columns of the character at 1-based i; past the end a blank's.
    auto columnsAt = [&](int i) {
        return i <= length() ? characterColumns(work[static_cast<size_t>(i - 1)]) : 1;
    };
    const bool atStart = carry && carry->atStart;
    int pos = atStart ? 1 : length() + 1; // 1-based character position under the cursor
    int first = 1;                        // the character in the window's first column
    // The window follows the cursor by the fewest columns, so the character
    // under it is whole in view.
    auto keepInView = [&] {
        if (pos < first) first = pos;
        for (;;) {
            int used = 0;
            for (int i = first; i < pos; ++i)
                used += columnsAt(i);
            if (first == pos || used + columnsAt(pos) <= width) return used;
            ++first;
        }
    };
    bool insert = true;
    // Every call starts in insert mode, so the cursor must say so even when
    // the last line or prompt was left in overwrite mode.
    showMode(insert);
    int beepMemory = 0; // no key
    int key = 0;
    // The rest of a paste the line could not take is dropped; one bell for
    // the paste, whatever it held.
    bool pasteRefused = carry && carry->belled;
    auto carried = [&](bool goesOn) {
        if (!carry) return;
        carry->atStart = goesOn;
        carry->belled = goesOn && pasteRefused;
    };
    auto joined = [&](int from) {
        std::string out;
        for (int i = from; i <= length(); ++i)
            out += work[static_cast<size_t>(i - 1)];
        return out;
    };

    for (;;) {
        const int cursorCol = left + keepInView();
        locate(row, left);
        const int used = printTextIn(joined(first), width);
        print(std::string(static_cast<size_t>(std::max(width - used, 0)), ' '));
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
            text = joined(1);
            carried(true);
            return EditExit::LineBreak;
        }
        carried(false);
        switch (key) {
        case keys::Enter: text = joined(1); return EditExit::Enter;
        case keys::Escape: return EditExit::Escape;
        case keys::Up: text = joined(1); return EditExit::Up;
        case keys::Down: text = joined(1); return EditExit::Down;
        case keys::Backspace:
            if (pos == 1) {
                refuse();
            } else {
                if (pos <= length() + 1) work.erase(work.begin() + (pos - 2));
                --pos;
            }
            break;
        case keys::Left:
            if (pos == 1)
                refuse();
            else
                --pos;
            break;
        case keys::Right:
            if (pos == kMaxLength + 1)
                refuse();
            else
                ++pos;
            break;
        case keys::Home: pos = first = 1; break;
        case keys::End:
            pos = length() + 1;
            first = 1;
            break;
        case keys::Ins:
            insert = !insert;
            showMode(insert);
            break;
        case keys::Del:
            if (pos <= length()) work.erase(work.begin() + (pos - 1));
            break;
        default: {
            bool lacking = false;
            const std::string ch = typedCharacter(key, lacking);
            if (lacking) {
                if (pasted)
                    pasteBeep();
                else
                    beep();
                break;
            }
            if (ch.empty()) {
                refuse();
                break;
            }
            // A combining mark joins the character before the cursor.
            if (splitCharacters("a" + ch).size() == 1) {
                if (pos > 1 && pos <= length() + 1) work[static_cast<size_t>(pos - 2)] += ch;
                break;
            }
            if (pos > kMaxLength) {
                refuse();
            } else if (pos <= length()) {
                if (!insert)
                    work[static_cast<size_t>(pos - 1)] = ch;
                else if (length() == kMaxLength)
                    refuse();
                else
                    work.insert(work.begin() + (pos - 1), ch);
            } else {
                work.resize(static_cast<size_t>(pos - 1), " ");
                work.push_back(ch);
            }
            if (!beeped) ++pos;
            break;
        }
        }
    }
}

} // namespace mql
