#include "term/charset_notice.hpp"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>

namespace mql::term {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The name the C library takes the character type from.
std::string chosenLocaleName() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "C";
}

} // namespace

std::string codesetOfLocaleName(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return "ASCII";
    const std::string_view rest = name.substr(dot + 1);
    return std::string(rest.substr(0, rest.find('@')));
}

std::string charsetNotice(std::string_view codeset) {
    for (std::string_view fine : {"UTF-8", "UTF8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"})
        if (sameName(codeset, fine)) return "";
    // Kept to one 80-column line whatever the name.
    const std::string name(codeset.substr(0, 16));
    return "Marqueelab works in UTF-8; in this " + name + " locale accents go wrong.";
}

std::string charsetNotice() {
    // Asked without changing what the program runs in: the terminal backend
    // sets the character type itself when curses starts.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        // Not installed here (a name passed on by ssh, say): the terminal
        // still speaks what the name says.
        return charsetNotice(codesetOfLocaleName(chosenLocaleName()));
    }
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return charsetNotice(codeset);
}

} // namespace mql::term
