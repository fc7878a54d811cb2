/*
 * Encodes bytes as base64, wraps them in the OSC 52 sequence and passes that to the installed
 * backend.
 */
#include "pc/clipboard.hpp"

#include <cstdint>

#include "pc/backend.hpp"

namespace mql::pc {

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes yields four characters, padding included.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and the rest is padding: "M" alone gives "TQ==".
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::string clipboardSequence(std::string_view bytes) {
    return "\x1b]52;c;" + base64(bytes) + "\a";
}

void copyToClipboard(std::string_view bytes) {
    backend().sendClipboard(clipboardSequence(bytes));
}

} // namespace mql::pc
