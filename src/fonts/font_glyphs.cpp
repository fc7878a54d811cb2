#include "fonts/font_glyphs.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "fonts/font_file.hpp"
#include "os/files.hpp"
#include "os/paths.hpp"
#include "pc/backend.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

// Ä Ö Ü ä ö ü ß follow the printable ASCII characters in every FIGlet 2 font.
constexpr int kGermanCodes[7] = {196, 214, 220, 228, 246, 252, 223};
// FIGlet's longest line piece and widest glyph (its MAXLEN).
constexpr int kMaxLen = 255;
// Marks a row FIGlet cannot decode: what it then draws is left in its memory.
constexpr char32_t kUndecodable = 0xFFFFFFFE;
constexpr char32_t kHardBlankMark = 0xFFFFFFFF;
constexpr long kLargestCode = 0x7FFFFFFF; // the most six UTF-8 bytes can carry

// FIGlet's C-locale isspace, which its iswspace is too.
bool isAsciiSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The font text as FIGlet's stream reads it: its myfgets and skiptoeol.
struct FontStream {
    std::string_view text;
    size_t at = 0;
    int get() { return at < text.size() ? static_cast<uint8_t>(text[at++]) : EOF; }
    void unget() { --at; }

    // At most `maxlen` bytes up to a line end (CR, LF or CR LF, kept as LF).
    // The byte that meets a full line is read and lost, and a line the text
    // ends in is nothing, as FIGlet has it. The answer lasts until the next.
    std::optional<std::string_view> line(int maxlen) {
        const size_t room = std::min(static_cast<size_t>(std::max(maxlen, 0)), text.size() - at);
        const std::string_view window = text.substr(at, room);
        const size_t end = window.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            at += room;
            // The text ended inside the line, or the byte after a full one is taken.
            if (room < static_cast<size_t>(maxlen) || get() == EOF) return std::nullopt;
            return window;
        }
        at += end + 1;
        if (window[end] == '\n') return window.substr(0, end + 1);
        const int c = get();
        if (c == EOF) return std::nullopt;
        if (c != '\n') unget();
        buffer.assign(window.substr(0, end));
        buffer += '\n';
        return std::string_view(buffer);
    }
    std::string buffer;

    void skipLine() {
        for (int c; (c = get()) != EOF;) {
            if (c == '\n') return;
            if (c == '\r') {
                c = get();
                if (c != EOF && c != '\n') unget();
                return;
            }
        }
    }
};

// sscanf over a header line: %c takes any byte, %d skips blanks and reads a
// signed decimal, saturated as a long and then cut to an int, as glibc does.
struct HeaderScan {
    std::string_view text;
    size_t at = 0;
    bool anyChar(char& c) {
        if (at >= text.size()) return false;
        c = text[at++];
        return true;
    }
    bool integer(int& value) {
        while (at < text.size() && isAsciiSpace(static_cast<uint8_t>(text[at])))
            ++at;
        size_t digits = at;
        if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
        size_t end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == digits) return false;
        const std::string number(text.substr(at, end - at));
        at = end;
        value =
            static_cast<int>(static_cast<unsigned long>(std::strtol(number.c_str(), nullptr, 10)));
        return true;
    }
};

// The code of a tag line as sscanf's %li reads it: decimal, 0x hex, 0 octal.
std::optional<long> tagCode(const std::string& line) {
    const char* begin = line.c_str();
    char* end = nullptr;
    errno = 0;
    long code = std::strtol(begin, &end, 0);
    if (end == begin) return std::nullopt;
    if (errno == ERANGE) code = -1; // out of every range FIGlet's text can reach
    return code;
}

// A glyph row as FIGlet keeps it: decoded from UTF-8 up to the first NUL
// (where its string ends), then trailing blanks go, then the end mark (the
// last character left) with every copy of it before it. False when FIGlet
// gives up on decoding the row.
bool glyphRow(std::string_view row, std::u32string& out) {
    out.clear();
    row = row.substr(0, row.find('\0'));
    for (size_t i = 0; i < row.size();) {
        const auto lead = static_cast<uint8_t>(row[i]);
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        }
        if (lead == 0xC0 || lead == 0xC1 || lead == 0xF5 || lead == 0xFF) return false;
        size_t n = 0;
        char32_t value = 0;
        if ((lead & 0xE0) == 0xC0)
            n = 2, value = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            n = 3, value = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            n = 4, value = lead & 0x07;
        else if ((lead & 0xFC) == 0xF8)
            n = 5, value = lead & 0x03;
        else if ((lead & 0xFE) == 0xFC)
            n = 6, value = lead & 0x01;
        else
            return false;
        if (i + n > row.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto follow = static_cast<uint8_t>(row[i + k]);
            if ((follow & 0xC0) != 0x80) return false;
            value = value << 6 | (follow & 0x3F);
        }
        if (value >= 0xD800 && value <= 0xDFFF) return false;
        out += value;
        i += n;
    }
    size_t end = out.size();
    while (end > 0 && out[end - 1] < 0x80 && isAsciiSpace(static_cast<int>(out[end - 1])))
        --end;
    if (end > 0) {
        const char32_t mark = out[end - 1];
        while (end > 0 && out[end - 1] == mark)
            --end;
    }
    out.resize(end);
    return true;
}

// Two 64-bit sums over a run of characters, mixed differently.
struct DrawSum {
    uint64_t a = 14695981039346656037ull, b = 0x9E3779B97F4A7C15ull;
    void add(uint64_t c) {
        a = (a ^ c) * 1099511628211ull;
        b = (b + c) * 0xBF58476D1CE4E5B9ull;
        b ^= b >> 31;
    }
};

struct FontBuild {
    FontGlyphs glyphs;
    // The effective hard blank; FIGlet compares it with decoded characters,
    // so one past ASCII never matches.
    char32_t hardblank = 0;
    int height = 1;
    std::map<long, DrawSum> sumByCode; // the later of two definitions
    std::u32string row;                // reused for each row
};

void store(FontBuild& font, long code, FontStream& in) {
    DrawSum sum;
    bool blank = true;
    int emptyRows = 0; // not yet summed: the ones at the glyph's foot are counted
    for (int r = 0; r < font.height; ++r) {
        // Past the end of the text every row is empty: a height of millions
        // costs no time.
        if (in.at >= in.text.size()) {
            emptyRows += font.height - r;
            break;
        }
        const auto raw = in.line(kMaxLen);
        // A row FIGlet cannot decode shows whatever its memory held: nothing
        // it can be held to, so it counts as blank.
        const bool decoded = glyphRow(raw.value_or(""), font.row);
        if (decoded && font.row.empty()) {
            ++emptyRows;
            continue;
        }
        for (; emptyRows > 0; --emptyRows)
            sum.add(U'\n');
        if (!decoded) font.row.assign(1, kUndecodable);
        for (char32_t c : font.row) {
            if (c != ' ' && c != font.hardblank && c != kUndecodable) blank = false;
            sum.add(c == font.hardblank ? kHardBlankMark : c);
        }
        sum.add(U'\n');
    }
    sum.add(static_cast<uint64_t>(emptyRows) << 32);
    if (code < 0 || code > kLargestCode) return;
    const Glyph g = blank ? Glyph::Blank : Glyph::Drawn;
    // A character defined twice: FIGlet finds the later one first.
    if (code < 256)
        font.glyphs.glyph[static_cast<size_t>(code)] = g;
    else
        font.glyphs.unicodeGlyph[static_cast<char32_t>(code)] = g;
    if (code == 0) font.glyphs.hasMissingGlyph = true;
    font.sumByCode[code] = sum;
}

std::string keyOf(const std::u32string& header, const std::map<long, DrawSum>& glyphs) {
    DrawSum key;
    for (char32_t c : header)
        key.add(c);
    for (const auto& [code, sum] : glyphs) {
        key.add(static_cast<uint64_t>(code));
        key.add(sum.a);
        key.add(sum.b);
    }
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(key.a),
                  static_cast<unsigned long long>(key.b));
    return hex;
}

std::optional<FontGlyphs> parseAs(std::string_view text, std::string_view wantedMagic) {
    FontStream in;
    in.text = text;
    std::string magic;
    for (int i = 0; i < 4; ++i)
        magic += static_cast<char>(in.get());
    std::string header(in.line(kMaxLen).value_or(""));
    if (!header.empty() && header.back() != '\n') in.skipLine();
    header.erase(std::min(header.find('\0'), header.size())); // a C string to sscanf

    // "%*c%c %d %*d %d %d %d %d %d": sub-version letter, hard blank, height,
    // baseline, widest row, old layout, comment lines, direction, full layout.
    HeaderScan scan{header};
    char skipped = 0, hardblank = 0;
    int numbers[7] = {};
    int read = 0;
    if (scan.anyChar(skipped) && scan.anyChar(hardblank)) {
        read = 1;
        for (int i = 0; i < 7 && scan.integer(numbers[i]); ++i)
            if (i != 1) ++read;
    }
    const int baseline = numbers[1], maxlen = numbers[2], oldLayout = numbers[3];
    const int commentLines = numbers[4];
    if (read >= 3 && maxlen > kMaxLen) return std::nullopt; // "character is too wide"
    const bool magicFits =
        wantedMagic.empty() ? magic == "flf2" || magic == "tlf2" : magic == wantedMagic;
    if (!magicFits || read < 5) return std::nullopt;
    // Past the end of the text a skip is nothing: a count of billions costs no time.
    for (int i = 1; i <= commentLines && in.at < in.text.size(); ++i)
        in.skipLine();
    const int direction = read < 6 ? 0 : numbers[5];
    int fullLayout = numbers[6];
    if (read < 7) fullLayout = oldLayout == 0 ? 64 : oldLayout < 0 ? 0 : (oldLayout & 31) | 128;

    FontBuild font;
    font.height = std::max(numbers[0], 1);
    // One past ASCII never meets a decoded character in FIGlet; a blank or
    // NUL one is no different from a space or from nothing.
    const auto blankByte = static_cast<uint8_t>(hardblank);
    font.hardblank = blankByte > ' ' && blankByte < 0x80 ? blankByte : kUndecodable;
    for (int code = ' '; code <= '~'; ++code)
        store(font, code, in);
    for (int code : kGermanCodes)
        store(font, code, in);
    const int tagLimit = std::max(maxlen, 1) + 101;
    while (auto line = in.line(tagLimit)) {
        auto code = tagCode(std::string(*line));
        if (!code) break;
        store(font, *code, in);
    }

    FontGlyphs& glyphs = font.glyphs;
    glyphs.height = font.height;
    glyphs.baseline = baseline;
    const std::u32string drawHeader = {
        static_cast<char32_t>(font.height), static_cast<char32_t>(baseline),
        static_cast<char32_t>(oldLayout), static_cast<char32_t>(fullLayout),
        static_cast<char32_t>(direction)};
    glyphs.drawKey = keyOf(drawHeader, font.sumByCode);
    return std::move(glyphs);
}

} // namespace

Glyph glyphOf(const FontGlyphs& font, char32_t code) {
    if (code < 256) return font.glyph[code];
    auto found = font.unicodeGlyph.find(code);
    return found == font.unicodeGlyph.end() ? Glyph::None : found->second;
}

std::optional<FontGlyphs> parseFontGlyphs(std::string_view font) {
    return parseAs(font, "");
}

std::optional<FontGlyphs> readFontGlyphs(const std::string& path, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    const auto stamp = os::fileStamp(path);
    if (!stamp) return std::nullopt;
    bool cut = stamp->size > kFontReadBound;
    std::optional<std::string> bytes;
    if (!cut) bytes = os::readFileStart(path, kFontReadBound, &cut);
    if (!bytes && !cut) return std::nullopt;
    if (!cut && zippedPastBound(*bytes)) cut = true;
    std::optional<FontGlyphs> glyphs;
    if (!cut) {
        // FIGlet opens a .tlf file as a TOIlet font only.
        const bool toilet = path.size() >= 4 && path.compare(path.size() - 4, 4, ".tlf") == 0;
        glyphs = parseAs(fontFileText(*bytes), toilet ? "tlf2" : "flf2");
    }
    if (tooLarge) *tooLarge = cut;
    return glyphs;
}

namespace {

// The file FIGlet opens for "-f fontPath".
std::string openedFontFile(const std::string& fontPath) {
    // FIGlet first drops a suffix of its own (in any letter case) from the name.
    std::string name = fontPath;
    auto endsWithSuffix = [&](const char* suffix) {
        if (name.size() < 4) return false;
        for (size_t i = 0; i < 4; ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - 4 + i])) != suffix[i])
                return false;
        return true;
    };
    if (endsWithSuffix(".flf") || endsWithSuffix(".tlf")) name.resize(name.size() - 4);
    // It goes by whether the name is there, not by what it is.
    const std::string flf = name + ".flf";
    if (os::isRegularFile(flf) || os::isDirectory(flf)) return flf;
    return name + ".tlf";
}

} // namespace

std::optional<FontGlyphs> openFontGlyphs(const std::string& fontPath, bool* tooLarge) {
    return readFontGlyphs(openedFontFile(fontPath), tooLarge);
}

const std::optional<FontGlyphs>& cachedFontGlyphs(const AppState& s, const std::string& fontPath,
                                                  bool* tooLarge) {
    static const std::optional<FontGlyphs> none;
    if (tooLarge) *tooLarge = false;
    const std::string file = openedFontFile(fontPath);
    const auto stamp = os::fileStamp(file);
    if (!stamp) return none;
    if (!s.glyphCache) s.glyphCache = std::make_shared<GlyphCache>();
    // Every Alt+G and every chooser drawing asks again for the same fonts: a
    // file in the same state parses the same.
    auto [at, added] = s.glyphCache->byFile.try_emplace(file);
    GlyphCache::Read& read = at->second;
    if (added || !(read.stamp == *stamp)) {
        read.stamp = *stamp;
        read.glyphs = readFontGlyphs(file, &read.tooLarge);
    }
    if (tooLarge) *tooLarge = read.tooLarge;
    return read.glyphs;
}

bool zippedFontPastBound(const std::string& fontPath) {
    const auto start = os::readFileStart(openedFontFile(fontPath), 1024);
    return start && zippedPastBound(*start);
}

} // namespace mql
