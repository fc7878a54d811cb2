// The file-to-lines reader both viewers share: a line feed ends a line and is
// dropped, every other byte stays, at most `maxLines` lines from the first
// 1 MiB (or 256 bytes a line, when that is more).
#pragma once

#include <string>
#include <vector>

#include "core/text_lines.hpp"

namespace mql {

// False when the file cannot be opened.
bool readTextLines(const std::string& path, TextLines& out, int maxLines = kDefaultViewLines);
// "Showing the first <n> lines of <file>" when the file was cut, else empty.
std::string cutNotice(const TextLines& text, const std::string& name);

// What a viewer shows of a line from 1-based `column`: at most `width`
// columns in UTF-8 (a line that is whole UTF-8 as its characters, any other
// byte by byte in the code page), ended by a carriage return; empty past the
// end of the line.
std::string shownPart(const std::string& line, size_t column, size_t width);
// The columns a line takes on the screen.
int lineColumns(const std::string& line);

} // namespace mql
