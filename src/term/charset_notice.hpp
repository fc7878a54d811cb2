// The screen is drawn and keys are read in UTF-8 whatever the locale says.
// A locale with another character set gets one line at start-up, so that
// accents gone wrong are not a mystery.
#pragma once

#include <string>
#include <string_view>

namespace mql::term {

// The line for a character set (nl_langinfo's CODESET); empty for UTF-8 and
// for plain ASCII, the C and POSIX locales', which work as they are.
std::string charsetNotice(std::string_view codeset);

// The character set a locale name carries ("fr_FR.ISO-8859-1@euro" gives
// "ISO-8859-1"); a name without one is ASCII's, as C and POSIX are.
std::string codesetOfLocaleName(std::string_view name);

// The line for the locale the environment chooses (LC_ALL, LC_CTYPE, LANG),
// also when it is not installed here.
std::string charsetNotice();

} // namespace mql::term
