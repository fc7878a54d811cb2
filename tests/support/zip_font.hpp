// A font zipped the way FIGlet reads one: a local file header and a raw
// deflate stream, with the sizes the test chooses to declare.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace mqltest {

inline void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

inline std::string zippedFont(const std::string& text, uint32_t declaredSize) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    const std::string name = "font.flf";
    std::string out;
    putLittle(out, 0x04034b50, 4);
    putLittle(out, 20, 2); // version needed
    putLittle(out, 0, 2);  // flags
    putLittle(out, 8, 2);  // deflated
    putLittle(out, 0, 4);  // time and date
    putLittle(out,
              static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                          static_cast<uInt>(text.size()))),
              4);
    putLittle(out, static_cast<uint32_t>(packed.size()), 4);
    putLittle(out, declaredSize, 4);
    putLittle(out, static_cast<uint32_t>(name.size()), 2);
    putLittle(out, 0, 2);
    return out + name + packed;
}

} // namespace mqltest
