// The FIGure as a string literal of a programming language, ready to paste
// into code that must still build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app_state.hpp"

namespace mql {

// The language as typed, blanks around it dropped, in small letters: one of
// c, python, js, go, rust, lua, sh and json, or empty for none. Nothing for
// anything else.
std::optional<std::string> literalLanguage(std::string_view typed);

// The FIGure's trimmed rows (as for a comment) as a snippet defining `banner`,
// which holds the rows joined by line feeds with a final one; for json an
// array of the rows; for none the rows alone. Empty when no row holds
// anything but blanks.
std::string figureLiteral(std::string_view figure, std::string_view language);

void LiteralFigure(AppState& s); // Alt+L

} // namespace mql
