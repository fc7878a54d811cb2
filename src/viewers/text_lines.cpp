// Placeholder until this part is built.
#include "viewers/text_lines.hpp"

namespace mql {

bool readTextLines(const std::string&, TextLines&) { return false; }

} // namespace mql
