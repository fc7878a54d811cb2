// The code page conversions: code page 437 survives the way to UTF-8 and
// back (NUL as a blank), any bytes read as UTF-8 give code page 437 without a crash, and the
// ISO 8859-1 form for FIGlet keeps one byte per character.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "pc/code_page.hpp"

using namespace mql::pc;

namespace {

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80                 ? 1
                   : c >= 0xc2 && c <= 0xdf ? 2
                   : c >= 0xe0 && c <= 0xef ? 3
                   : c >= 0xf0 && c <= 0xf4 ? 4
                                            : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (int b = 1; b < 256; ++b)
        FUZZ_CHECK(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b))) == b);

    std::string utf8 = cp437ToUtf8(bytes);
    FUZZ_CHECK(validUtf8(utf8));
    // The NUL cell is a blank: it comes back as one.
    std::string expected(bytes);
    std::replace(expected.begin(), expected.end(), '\0', ' ');
    FUZZ_CHECK(utf8ToCp437(utf8) == expected);

    std::string cp = utf8ToCp437(bytes);
    FUZZ_CHECK(cp.size() <= bytes.size());
    FUZZ_CHECK(validUtf8(cp437ToUtf8(cp)));
    FUZZ_CHECK(cp437ToLatin1(bytes).size() == bytes.size());
    return 0;
}
