/*
 * Edits one line of text in a fixed-width box. editPrompt splits the text into characters, then
 * redraws, waits for a key and changes the characters until a key sets the exit. The cursor counts
 * characters while the box limit counts screen columns, and columnsOf converts between them. The
 * colours on return are always 15 on 1, whatever they were before.
 */
#include "console/prompt_field.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/line_editor.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

using namespace pc;

// A default longer than the box (a width in exponent form) is kept whole;
// only its first `length` columns show and the cursor stays in the box.
void drawBox(int column, int row, int length, const std::string& text) {
    showCursor(false);
    locate(row, column);
    const int used = printTextIn(text, length);
    // Blanks wipe what a longer text left behind; the clamp keeps a negative count from turning
    // into a huge size_t.
    print(std::string(static_cast<size_t>(std::max(length - used, 0)), ' '));
}

int columnsOf(const std::vector<std::string>& chars, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to && i < chars.size(); ++i)
        n += characterColumns(chars[i]);
    return n;
}

std::string joined(const std::vector<std::string>& chars) {
    std::string out;
    for (const std::string& c : chars)
        out += c;
    return out;
}

} // namespace

// The box holds as many characters as fit its columns.
EditExit editPrompt(int column, int row, int length, std::string& text) {
    bool insert = true;
    setColor(0, 7);
    std::vector<std::string> chars = splitCharacters(text);
    // An index from 0 to chars.size(); the top value is the place after the last character.
    size_t pos = chars.size();
    const int box = std::max(length, 0);
    std::optional<EditExit> exit;
    while (!exit) {
        text = joined(chars);
        drawBox(column, row, length, text);
        // With a box of 45 columns filled, the cursor stands on the cell just after it, and a
        // longer default cannot push it further.
        locate(row, column + std::min(columnsOf(chars, 0, pos), box));
        if (insert)
            setCursorShape(7, 8);
        else
            setCursorShape(0, 8);
        showCursor(true);

        int k = waitKey();
        switch (k) {
        case keys::Escape:
            // The caller's text is emptied by the join after the loop, not here.
            chars.clear();
            exit = EditExit::Escape;
            break;
        case keys::Enter: exit = EditExit::Enter; break;
        case keys::Up: exit = EditExit::Up; break;
        case keys::Down: exit = EditExit::Down; break;
        case keys::Backspace:
            if (pos > 0) chars.erase(chars.begin() + static_cast<long>(--pos));
            break;
        case keys::Home: pos = 0; break;
        case keys::Left:
            if (pos > 0) --pos;
            break;
        case keys::Right:
            if (pos < chars.size()) ++pos;
            break;
        case keys::End: pos = chars.size(); break;
        case keys::Del:
            if (pos < chars.size()) chars.erase(chars.begin() + static_cast<long>(pos));
            break;
        case keys::Ins: insert = !insert; break;
        default: {
            bool lacking = false;
            const std::string ch = typedCharacter(k, lacking);
            if (lacking) beep();
            // Keys that type nothing end here silently; a lacking character has already beeped.
            if (ch.empty()) break;
            const int cw = characterColumns(ch);
            const int all = columnsOf(chars, 0, chars.size());
            if (insert) {
                // The whole line must still fit: with 9 of 10 columns used, a two-column character
                // makes 11 and is dropped without a sound.
                if (all + cw <= box) chars.insert(chars.begin() + static_cast<long>(pos++), ch);
            } else if (columnsOf(chars, 0, pos) + cw <= box) {
                // Only the columns before the cursor were counted, so the last character of a full
                // box can be typed over: 9 + 1 <= 10.
                if (pos < chars.size())
                    chars[pos] = ch;
                else
                    chars.push_back(ch);
                ++pos;
            }
            break;
        }
        }
    }
    text = joined(chars);
    drawBox(column, row, length, text);
    setColor(15, 1);
    return *exit;
}

} // namespace mql
