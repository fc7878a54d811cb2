/*
 * Checks text by decoding it: the first byte of a character gives its length, the following bytes
 * add six bits each, and the finished value is tested against its range.
 */
#include "core/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace mql {

bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t n = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
        if (n == 0 || i + n > text.size()) return false;
        // Keeps the lead byte's value bits: the mask is 0x1F for two bytes, 0x0F for three.
        uint32_t value = n == 1 ? lead : lead & (0x3F >> (n - 1));
        for (size_t k = 1; k < n; ++k) {
            const auto follow = static_cast<uint8_t>(text[i + k]);
            if ((follow & 0xC0) != 0x80) return false;
            value = value << 6 | (follow & 0x3F);
        }
        constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kLeast[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

} // namespace mql
