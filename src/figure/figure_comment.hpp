// The FIGure made ready to paste into source code: trimmed and put in a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql {

// The comment style as typed, blanks around it dropped: one of //, #, ;, --,
// REM (any letter case), /* and <!--, or empty for none. Nothing for
// anything else.
std::optional<std::string> commentStyle(std::string_view typed);

// FIGlet's rows without the blank rows at both ends and without the trailing
// blanks of any row (a CR of a CR LF file among them).
std::vector<std::string_view> trimmedRows(std::string_view figure);

struct FigureComment {
    // Every row ending in a line feed; empty when no row holds anything but
    // blanks, or when the FIGure would end the comment early.
    std::string text;
    // What a guard did or refused, for the status line's second row.
    std::string guard;
};

// The trimmed rows in the given style (one commentStyle answered), guarded
// so that the comment ends where it should: no row continues onto the code
// after it, and no mark inside the FIGure closes a block comment.
FigureComment commentedFigure(std::string_view figure, std::string_view style);

} // namespace mql
