#pragma once

#include <string>

#include "console/edit_exit.hpp"

namespace mql {

// Escape leaves `text` as it was passed in; the other exits store the edit.
EditExit editLine(int column, int row, std::string& text, int width);

} // namespace mql
