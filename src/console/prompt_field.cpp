// Placeholder until this part is built.
#include "console/prompt_field.hpp"

namespace mql {

int promptExitKey = 0;
std::string editPrompt(int, int, int, std::string& text) { return text; }

} // namespace mql
