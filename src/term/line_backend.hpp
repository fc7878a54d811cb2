// The plain output that serves when the program only prints.
#pragma once

#include <memory>

#include "pc/backend.hpp"

namespace mql::term {

// Line-mode text to standard output, whatever it is; no input, no screen.
std::unique_ptr<pc::Backend> makeLineBackend();

// Widths as the terminal's locale gives them; the C locale knows no
// character beyond ASCII, so a UTF-8 one is taken for the question.
int displayWidth(char32_t cp);

} // namespace mql::term
