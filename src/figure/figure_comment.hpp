// The FIGure made ready to paste into source code: trimmed and put in a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mql {

// The comment style as typed, blanks around it dropped: one of //, #, ;, --,
// REM (any letter case), /* and <!--, or empty for none. Nothing for
// anything else.
std::optional<std::string> commentStyle(std::string_view typed);

// FIGlet's rows without the blank rows at both ends and without the trailing
// blanks of any row, in the given style (one commentStyle answered), every row
// ending in a line feed. Empty when no row holds anything but blanks.
std::string commentedFigure(std::string_view figure, std::string_view style);

} // namespace mql
