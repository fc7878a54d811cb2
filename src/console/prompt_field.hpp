#pragma once

#include <string>

namespace mql {

// The key that ended the last prompt box: 13, 27, 72 or 80.
extern int promptExitKey;

std::string editPrompt(int column, int row, int length, std::string& text);

} // namespace mql
