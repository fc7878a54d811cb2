// Placeholder until this part is built.
#include "console/line_editor.hpp"

namespace mql {

std::string editLine(int, int, std::string& text, int, int& exitKey) { exitKey = 13; return text; }

} // namespace mql
