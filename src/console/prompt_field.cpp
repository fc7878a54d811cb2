/*
 * Edits a short answer in a box, working directly on the caller's string. Each pass redraws the
 * box, places the cursor and applies one key, until Enter, Escape, Up or Down sets the exit value.
 * The box is then drawn a last time with the cursor hidden, and the colour is left at 15 on 1.
 */
#include "console/prompt_field.hpp"

#include <algorithm>
#include <optional>

#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

using namespace platform;

// A default longer than the box (a width in exponent form) is kept whole;
// only its first `length` characters show and the cursor stays in the box.
void drawBox(int column, int row, int length, const std::string& text) {
    showCursor(false);
    locate(row, column);
    std::string shown = text.substr(0, static_cast<size_t>(length));
    shown.resize(static_cast<size_t>(length), ' ');
    print(shown);
}

} // namespace

EditExit editPrompt(int column, int row, int length, std::string& text) {
    bool insert = true;
    setColor(0, 7);
    size_t pos = text.size();
    const auto boxLength = static_cast<size_t>(std::max(length, 0));
    std::optional<EditExit> exit;
    while (!exit) {
        drawBox(column, row, length, text);
        // When the text fills the box or runs past it, the cursor can stand one cell right of the
        // box, at column + length.
        locate(row, column + static_cast<int>(std::min(pos, boxLength)));
        if (insert)
            setCursorShape(7, 8);
        else
            setCursorShape(0, 8);
        showCursor(true);

        int k = waitKey();
        switch (k) {
        case keys::Escape:
            // Emptied before the loop ends, so the final drawing shows a blank box.
            text.clear();
            exit = EditExit::Escape;
            break;
        case keys::Enter: exit = EditExit::Enter; break;
        case keys::Up: exit = EditExit::Up; break;
        case keys::Down: exit = EditExit::Down; break;
        case keys::Backspace:
            if (pos > 0) text.erase(--pos, 1);
            break;
        case keys::Home: pos = 0; break;
        case keys::Left:
            if (pos > 0) --pos;
            break;
        case keys::Right:
            if (pos < text.size()) ++pos;
            break;
        case keys::End: pos = text.size(); break;
        case keys::Del:
            if (pos < text.size()) text.erase(pos, 1);
            break;
        case keys::Ins: insert = !insert; break;
        default:
            if (isExtended(k) || k < 32 || k > 255) break;
            if (insert) {
                // The limit holds for typing only: a default longer than the box can be shortened,
                // but takes no insertion until it is below the box length.
                if (text.size() < boxLength) text.insert(pos++, 1, static_cast<char>(k));
            } else if (pos < boxLength) {
                if (pos < text.size())
                    text[pos] = static_cast<char>(k);
                else
                    text.push_back(static_cast<char>(k));
                ++pos;
            }
            break;
        }
    }
    drawBox(column, row, length, text);
    setColor(15, 1);
    return *exit;
}

} // namespace mql
