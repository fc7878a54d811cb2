// A zipped font whose one member inflates far past its size on disk: the
// first comment line of the standard font made `comment` bytes long, so
// FIGlet reads all of it before the characters it needs.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/test_env.hpp"

namespace mqltest {

inline void putLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes the zip at `path` (a member named as the file) and answers its size.
inline std::size_t writeZipBomb(const std::string& path, std::size_t comment) {
    const std::string font = readFile("/usr/share/figlet/standard.flf");
    const std::size_t firstEnd = font.find('\n') + 1;
    const std::string head = font.substr(0, firstEnd);
    const std::string tail = font.substr(font.find('\n', firstEnd));
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string packed;
    std::uint32_t crc = crc32(0, nullptr, 0);
    std::uint64_t size = 0;
    auto feed = [&](const std::string& bytes, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()),
                    static_cast<uInt>(bytes.size()));
        size += bytes.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(bytes.size());
        char buf[65536];
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            packed.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    const std::string block(1 << 20, 'x');
    for (std::size_t left = comment; left > 0; left -= std::min(left, block.size()))
        feed(block.substr(0, std::min(left, block.size())), Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&z);
    const std::string name = path.substr(path.rfind('/') + 1);
    auto header = [&](std::uint32_t signature, bool central) {
        std::string h;
        putLe(h, signature, 4);
        if (central) putLe(h, 20, 2); // made by
        putLe(h, 20, 2);              // needed
        putLe(h, 0, 2);               // flags
        putLe(h, 8, 2);               // deflated
        putLe(h, 0, 4);               // time and date
        putLe(h, crc, 4);
        putLe(h, static_cast<std::uint32_t>(packed.size()), 4);
        putLe(h, static_cast<std::uint32_t>(size), 4);
        putLe(h, static_cast<std::uint32_t>(name.size()), 2);
        putLe(h, 0, 2); // extra
        if (central) {
            putLe(h, 0, 2); // comment
            putLe(h, 0, 2); // disk
            putLe(h, 0, 2); // internal attributes
            putLe(h, 0, 4); // external attributes
            putLe(h, 0, 4); // offset of the local header
        }
        return h + name;
    };
    const std::string local = header(0x04034b50, false);
    const std::string central = header(0x02014b50, true);
    std::string zip = local + packed + central;
    putLe(zip, 0x06054b50, 4);
    putLe(zip, 0, 4);
    putLe(zip, 1, 2);
    putLe(zip, 1, 2);
    putLe(zip, static_cast<std::uint32_t>(central.size()), 4);
    putLe(zip, static_cast<std::uint32_t>(local.size() + packed.size()), 4);
    putLe(zip, 0, 2);
    writeFile(path, zip);
    return zip.size();
}

} // namespace mqltest
