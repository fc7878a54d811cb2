// What the three FIGure commands share.
#pragma once

#include <string>
#include <string_view>

#include "core/app_state.hpp"

namespace mql {

// A text file's bytes for FIGlet given utf8.flc: valid UTF-8 as it is, any
// other text taken for ISO 8859-1 and turned into UTF-8.
std::string Utf8FileText(std::string_view bytes);

// Types the file onto the cleared screen (hidden when asked: palette register 7
// to black) and copies rows 1 to 15, columns 1 to 79, into capturedLines.
void ScreenReadBack(AppState& s, const std::string& file, bool hidden);

} // namespace mql
