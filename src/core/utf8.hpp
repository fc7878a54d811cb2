// Whether text is UTF-8, for what FIGlet is sent and what the viewers show.
#pragma once

#include <string_view>

namespace mql {

// Well-formed UTF-8: no stray or overlong bytes, no surrogates, nothing past
// U+10FFFF. ASCII is UTF-8 too.
bool isUtf8(std::string_view text);

} // namespace mql
