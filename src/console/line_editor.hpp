#pragma once

#include <string>

namespace mql {

// exitKey: 13 Enter, 27 Escape, 72 Up, 80 Down.
std::string editLine(int column, int row, std::string& text, int width, int& exitKey);

} // namespace mql
