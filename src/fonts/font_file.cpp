#include "fonts/font_file.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace mql {

namespace {

constexpr uint32_t kLocalFileHeader = 0x04034b50;
constexpr uint32_t kDeflated = 8;
// FIGlet reads the archive in pieces of its input buffer and hands out the
// inflated text in pieces of its output buffer.
constexpr uint64_t kInputPiece = 8 * 1024;
constexpr size_t kOutputPiece = 32 * 1024;
constexpr size_t kInflatedBound = kFontReadBound;

uint32_t littleEndian(std::string_view bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// A raw deflate stream fed piece by piece, as FIGlet feeds its own inflater.
struct Inflater {
    z_stream z{};
    bool open = false;
    bool ended = false;
    Inflater() { open = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (open) inflateEnd(&z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    void put(std::string_view input, std::string& out) {
        if (!open || ended) return;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z.avail_in = static_cast<uInt>(input.size());
        unsigned char buffer[16 * 1024];
        for (;;) {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            const int result = inflate(&z, Z_NO_FLUSH);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
            // What came before a damaged stretch is kept, as FIGlet keeps it.
            if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) ||
                out.size() > kInflatedBound) {
                ended = true;
                return;
            }
            if (z.avail_out != 0 || result == Z_BUF_ERROR) return;
        }
    }
};

} // namespace

bool zippedPastBound(std::string_view file) {
    if (file.size() < 30 || littleEndian(file, 0, 4) != kLocalFileHeader ||
        (littleEndian(file, 6, 2) & 1) != 0 || littleEndian(file, 8, 2) != kDeflated)
        return false;
    uint64_t size = littleEndian(file, 22, 4);
    // ZIP64 leaves 0xFFFFFFFF here and declares the size in an extra field.
    if (size == 0xFFFFFFFF) {
        const size_t nameEnd = 30 + littleEndian(file, 26, 2);
        const size_t extraEnd = std::min(file.size(), nameEnd + littleEndian(file, 28, 2));
        size = 0;
        for (size_t at = nameEnd; at + 4 <= extraEnd;) {
            const uint32_t id = littleEndian(file, at, 2), length = littleEndian(file, at + 2, 2);
            if (id == 1 && length >= 8 && at + 12 <= extraEnd)
                size = littleEndian(file, at + 4, 4) |
                       static_cast<uint64_t>(littleEndian(file, at + 8, 4)) << 32;
            at += 4 + length;
        }
    }
    return size > kFontReadBound;
}

std::string fontFileText(std::string_view file) {
    const size_t firstRead = static_cast<size_t>(std::min<uint64_t>(file.size(), kInputPiece));
    if (firstRead < 30) return std::string(file);
    const uint32_t flags = littleEndian(file, 6, 2);
    const uint64_t compressedSize = littleEndian(file, 18, 4);
    const uint64_t size = littleEndian(file, 22, 4);
    const size_t start = 30 + littleEndian(file, 26, 2) + littleEndian(file, 28, 2);
    if (littleEndian(file, 0, 4) != kLocalFileHeader || (flags & 1) != 0 ||
        littleEndian(file, 8, 2) != kDeflated || firstRead <= start)
        return std::string(file);

    // FIGlet's first read goes to the inflater whole; later reads take what
    // the header says is left, and one that comes back short ends the input.
    std::string text;
    Inflater inflater;
    inflater.put(file.substr(start, firstRead - start), text);
    uint64_t fed = firstRead - start;
    size_t at = firstRead;
    // Fed on past the declared size, to see whether the member ends there.
    while (!inflater.ended && text.size() <= size) {
        const uint64_t left = compressedSize - fed; // wraps as FIGlet's does
        const uint64_t piece = std::min(left, kInputPiece);
        if (piece == 0 || file.size() - at < piece) break;
        inflater.put(file.substr(at, static_cast<size_t>(piece)), text);
        at += static_cast<size_t>(piece);
        fed += piece;
    }
    // FIGlet refuses a member that inflates past its declared size.
    if (text.size() > size) return {};
    if (text.size() == size) return text;
    text.resize(text.size() / kOutputPiece * kOutputPiece);
    return text;
}

} // namespace mql
