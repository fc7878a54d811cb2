#pragma once

#include <string>

#include "console/edit_exit.hpp"

namespace mql {

// What a paste carries from one line to the next.
struct PasteCarry {
    bool atStart = false; // the paste goes on at the start of the line, not its end
    bool belled = false;  // the paste's one bell has rung
};

// Escape leaves `text` as it was passed in; the other exits store the edit.
// The text is UTF-8 and holds up to 128 characters; the window of `width`
// columns scrolls by columns, the cursor moves by character. With `carry`,
// the edit starts where it says, and what it did is kept there.
EditExit editLine(int column, int row, std::string& text, int width, PasteCarry* carry = nullptr);

// What a key types into a line, in UTF-8; empty for a key that types
// nothing, and for a character the code page lacks while Unicode text is off
// (then `lacking` is set).
std::string typedCharacter(int key, bool& lacking);

} // namespace mql
