#pragma once

#include <string>

#include "console/edit_exit.hpp"

namespace mql {

// Escape empties `text`; the other exits keep the edit.
EditExit editPrompt(int column, int row, int length, std::string& text);

} // namespace mql
