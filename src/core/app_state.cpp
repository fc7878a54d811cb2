#include "core/app_state.hpp"

#include <cmath>
#include <cstdio>
#include <exception>

namespace mql {

namespace {

const FontEntry* entryAt(const FontCatalogue& c, int index) {
    if (index < 0 || index >= fontCount(c)) return nullptr;
    return &c.entries[static_cast<size_t>(index)];
}

} // namespace

void appendStatus(StatusMessage& m, const std::string& text) {
    (m.twoRows() ? m.second : m.first) += text;
}

void inSkipMode(AppState& s, void (*command)(AppState&)) {
    try {
        command(s);
    } catch (const std::exception&) {
        // Skip mode: the command is left where it failed, the program goes on.
    }
}

std::string currentFontName(const AppState& s) {
    const FontEntry* e = entryAt(s.fonts, s.fontIndex);
    return e ? e->displayName : std::string();
}

std::string currentFontPath(const AppState& s) {
    const FontEntry* e = entryAt(s.fonts, s.fontIndex);
    return e ? e->fontPath : std::string();
}

std::string plainNumber(double value) {
    // "-0" typed at the width prompt is the number 0, not a negative width.
    if (value == 0) return "0";
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
}

std::string signedForm(double value) {
    std::string digits = plainNumber(std::fabs(value));
    return (value < 0 ? "-" : " ") + digits + " ";
}

} // namespace mql
