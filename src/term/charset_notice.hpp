// The screen is drawn and keys are read in UTF-8 whatever the locale says.
// A locale with another character set gets one line at start-up, so that
// accents gone wrong are not a mystery.
#pragma once

#include <string>
#include <string_view>

namespace mql::platform {

// The line for a character set (nl_langinfo's CODESET); empty for UTF-8 and
// for plain ASCII, the C and POSIX locales', which work as they are.
std::string charsetNotice(std::string_view codeset);

// The line for the locale the environment chooses (LC_ALL, LC_CTYPE, LANG).
std::string charsetNotice();

} // namespace mql::platform
