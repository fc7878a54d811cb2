#include "fonts/font_glyphs.hpp"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "os/files.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

// Ä Ö Ü ä ö ü ß follow the printable ASCII characters in every FIGlet 2 font.
constexpr int kGermanCodes[7] = {196, 214, 220, 228, 246, 252, 223};

struct LineReader {
    std::string_view text;
    size_t at = 0;
    // The next line without its line feed; nothing at the end of the text.
    std::optional<std::string_view> next() {
        if (at >= text.size()) return std::nullopt;
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        return line;
    }
};

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A signed decimal, blanks before it skipped, as scanf's %d reads one.
std::optional<long> readInt(std::string_view text, size_t& at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    size_t digits = at;
    long value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        if (value < 100000000) value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == digits) return std::nullopt;
    return text[start] == '-' ? -value : value;
}

// FIGlet's own reading of a glyph row: trailing blanks go, then the end mark
// (the last character left) with every copy of it before it.
bool rowIsBlank(std::string_view row, char hardblank) {
    // FIGlet reads glyph rows as UTF-8 and leaves a row it cannot decode empty.
    if (!platform::isWholeUtf8(row)) return true;
    size_t end = row.size();
    while (end > 0 && isSpace(row[end - 1]))
        --end;
    if (end > 0) {
        char mark = row[end - 1];
        while (end > 0 && row[end - 1] == mark)
            --end;
    }
    for (size_t i = 0; i < end; ++i)
        if (row[i] != ' ' && row[i] != hardblank) return false;
    return true;
}

// One glyph of `height` rows; false when the text ends inside it.
bool readGlyph(LineReader& lines, long height, char hardblank, Glyph& out) {
    bool blank = true;
    for (long r = 0; r < height; ++r) {
        auto row = lines.next();
        if (!row) return false;
        blank = blank && rowIsBlank(*row, hardblank);
    }
    out = blank ? Glyph::Blank : Glyph::Drawn;
    return true;
}

// The code of a tag line as scanf's %li reads it: decimal, 0x hex, 0 octal.
std::optional<long> tagCode(std::string_view line) {
    std::string text(line);
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long code = std::strtol(begin, &end, 0);
    if (end == begin) return std::nullopt;
    if (errno == ERANGE) code = -1; // out of every range FIGlet's text can reach
    return code;
}

void store(FontGlyphs& font, long code, Glyph g) {
    // A character defined twice: FIGlet finds the later one first.
    if (code >= 0 && code < 256) font.glyph[static_cast<size_t>(code)] = g;
    if (code == 0) font.hasMissingGlyph = true;
}

bool isWordOrLineBreak(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Missing characters gathered once each, in order of first use.
struct MissingList {
    std::vector<bool> seen = std::vector<bool>(256, false);
    std::string text;
    void add(uint8_t key, char shown) {
        if (seen[key]) return;
        seen[key] = true;
        text += shown;
    }
};

} // namespace

std::optional<FontGlyphs> parseFontGlyphs(std::string_view font) {
    LineReader lines{font};
    auto header = lines.next();
    if (!header || header->substr(0, 4) != "flf2" || header->size() < 6) return std::nullopt;
    // "flf2", one sub-version letter, the hardblank, then the numbers.
    const char hardblank = (*header)[5];
    size_t at = 6;
    long numbers[5] = {}; // height, baseline, widest row, layout, comment lines
    for (long& n : numbers) {
        auto value = readInt(*header, at);
        if (!value) return std::nullopt;
        n = *value;
    }
    const long height = numbers[0];
    if (height < 1) return std::nullopt;
    for (long i = 0; i < numbers[4]; ++i)
        if (!lines.next()) return std::nullopt;

    FontGlyphs glyphs;
    Glyph g{};
    for (int code = ' '; code <= '~'; ++code) {
        if (!readGlyph(lines, height, hardblank, g)) return std::nullopt;
        store(glyphs, code, g);
    }
    for (int code : kGermanCodes) {
        if (!readGlyph(lines, height, hardblank, g)) return std::nullopt;
        store(glyphs, code, g);
    }
    while (auto line = lines.next()) {
        auto code = tagCode(*line);
        if (!code) break;
        if (!readGlyph(lines, height, hardblank, g)) return std::nullopt;
        store(glyphs, *code, g);
    }
    readDrawingFacts(font, glyphs);
    return glyphs;
}

void readDrawingFacts(std::string_view font, FontGlyphs& glyphs) {
    LineReader lines{font};
    const std::string_view header = lines.next().value_or(std::string_view());
    if (header.size() < 6) return;
    const char hardblank = header[5];
    // height, baseline, widest row, old layout, comment lines, direction, full layout
    long numbers[7] = {0, 0, 0, 0, 0, 0, -1};
    size_t at = 6;
    for (long& n : numbers) {
        auto value = readInt(header, at);
        if (!value) break;
        n = *value;
    }
    glyphs.height = static_cast<int>(numbers[0]);
    glyphs.baseline = static_cast<int>(numbers[1]);
    // FNV-1a over what shapes the output. The widest row only sizes FIGlet's
    // buffers, and comments (the header's and a tag's) draw nothing.
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](std::string_view bytes) {
        for (char c : bytes)
            hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    };
    for (size_t i : {0, 1, 3, 5, 6})
        add(std::to_string(numbers[i]) + ' ');
    for (long i = 0; i < numbers[4]; ++i)
        if (!lines.next()) break;
    auto addGlyph = [&] {
        for (long r = 0; r < numbers[0]; ++r) {
            auto next = lines.next();
            if (!next) return; // a font cut short: its missing rows are empty
            std::string row(*next);
            if (!row.empty() && row.back() == '\r') row.pop_back();
            for (char& c : row)
                if (c == hardblank) c = '\x01';
            add(row + '\n');
        }
    };
    for (int i = 0; i < 95 + 7; ++i)
        addGlyph();
    while (auto line = lines.next()) {
        auto code = tagCode(*line);
        if (!code) break;
        add("#" + std::to_string(*code) + '\n');
        addGlyph();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    glyphs.drawKey = text;
}

std::optional<FontGlyphs> readFontGlyphs(const std::string& path) {
    auto text = platform::readWholeFile(path);
    if (!text) return std::nullopt;
    return parseFontGlyphs(*text);
}

bool drawsNothing(const FontGlyphs& font, uint8_t latin1) {
    if (isWordOrLineBreak(latin1)) return false;
    // FIGlet's reader drops control characters and takes Escape and the
    // single shifts (0x8E, 0x8F) as the start of an ISO 2022 sequence.
    if ((latin1 > 0 && latin1 < ' ') || latin1 == 127 || latin1 == 0x8E || latin1 == 0x8F)
        return true;
    if (font.hasMissingGlyph) return false;
    const Glyph g = font.glyph[latin1];
    // A blank no-break space is still a space.
    return g == Glyph::None || (g == Glyph::Blank && latin1 != 0xA0);
}

std::string missingInTypedText(const FontGlyphs& font, std::string_view cp437) {
    MissingList missing;
    for (char c : cp437) {
        const std::string forFiglet = platform::cp437ToLatin1(std::string_view(&c, 1));
        const bool carried = forFiglet != "?" || c == '?';
        if (!carried || drawsNothing(font, static_cast<uint8_t>(forFiglet[0])))
            missing.add(static_cast<uint8_t>(c), c);
    }
    return missing.text;
}

std::string missingInLatin1Text(const FontGlyphs& font, std::string_view latin1) {
    MissingList missing;
    for (char c : latin1) {
        const auto code = static_cast<uint8_t>(c);
        if (!drawsNothing(font, code)) continue;
        const uint8_t shown = code < 128 ? code : platform::unicodeToCp437(code);
        missing.add(code, shown >= ' ' ? static_cast<char>(shown) : '?');
    }
    return missing.text;
}

} // namespace mql
