#include "pc/screen.hpp"

#include <algorithm>

#include "pc/backend.hpp"
#include "pc/keyboard.hpp"

namespace mql::platform {

namespace {

TextScreen g_screen;

// Standard glyphs of code page 437; 0 shows as a blank.
constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void touch() {
    ++g_screen.generation;
}

void enterFullScreen() {
    if (!g_screen.fullScreen) {
        g_screen.fullScreen = true;
        touch();
    }
}

void scrollUp() {
    auto& c = g_screen.cells;
    std::copy(c.begin() + kScreenCols, c.end(), c.begin());
    for (int col = 1; col <= kScreenCols; ++col)
        g_screen.at(kScreenRows, col) = Cell{' ', g_screen.fg, g_screen.bg};
}

void newLine() {
    g_screen.col = 1;
    if (g_screen.row == kScreenRows)
        scrollUp();
    else
        ++g_screen.row;
}

void putGlyph(uint8_t ch) {
    // A cursor left past the last column by an earlier write wraps now, the way
    // the PC's print does it: a full 80-column row does not scroll by itself.
    if (g_screen.col > kScreenCols) newLine();
    g_screen.at(g_screen.row, g_screen.col) = Cell{ch, g_screen.fg, g_screen.bg};
    ++g_screen.col;
}

void echoLineMode(std::string_view text) {
    if (!g_screen.fullScreen) backend().lineText(text);
}

std::string rowText(const TextScreen& s, int row) {
    std::string out;
    for (int c = 1; c <= kScreenCols; ++c)
        out += static_cast<char>(s.at(row, c).ch);
    return out;
}

std::string trimmedUtf8Row(const TextScreen& s, int row) {
    std::string line = cp437ToUtf8(rowText(s, row));
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

TextScreen& screen() {
    return g_screen;
}

void resetScreen() {
    g_screen = TextScreen{};
    touch();
}

void setColor(int fg, int bg) {
    g_screen.fg = static_cast<uint8_t>(fg & 15);
    g_screen.bg = static_cast<uint8_t>(bg & 15);
}

void setForeground(int fg) {
    g_screen.fg = static_cast<uint8_t>(fg & 15);
}

void clearScreen() {
    enterFullScreen();
    g_screen.cells.fill(Cell{' ', g_screen.fg, g_screen.bg});
    g_screen.row = g_screen.col = 1;
    touch();
}

void locate(int row, int col) {
    enterFullScreen();
    g_screen.row = std::clamp(row, 1, kScreenRows);
    g_screen.col = std::clamp(col, 1, kScreenCols);
    touch();
}

void print(std::string_view cp437) {
    for (char ch : cp437)
        putGlyph(static_cast<uint8_t>(ch));
    echoLineMode(cp437);
    touch();
}

void printLine(std::string_view cp437) {
    print(cp437);
    newLine();
    echoLineMode("\n");
    touch();
}

void teletype(std::string_view bytes) {
    for (char raw : bytes) {
        auto ch = static_cast<uint8_t>(raw);
        switch (ch) {
        case '\n': newLine(); break;
        case '\r': g_screen.col = 1; break;
        case 7: beep(); break;
        case 8:
            if (g_screen.col > 1) --g_screen.col;
            break;
        case '\t': {
            int next = ((g_screen.col - 1) / 8 + 1) * 8 + 1;
            while (g_screen.col < next && g_screen.col <= kScreenCols)
                putGlyph(' ');
            if (g_screen.col > kScreenCols) newLine();
            break;
        }
        default:
            putGlyph(ch);
            // The BIOS teletype wraps at once: a line of exactly 80 characters
            // followed by LF leaves an empty row.
            if (g_screen.col > kScreenCols) newLine();
        }
    }
    echoLineMode(bytes);
    touch();
}

void blankCells(int row, int col, int count) {
    if (row < 1 || row > kScreenRows) return;
    for (int c = std::max(col, 1); c < col + count && c <= kScreenCols; ++c)
        g_screen.at(row, c) = Cell{' ', g_screen.fg, g_screen.bg};
    touch();
}

int cursorRow() {
    return g_screen.row;
}
int cursorCol() {
    return std::min(g_screen.col, kScreenCols);
}

void showCursor(bool visible) {
    g_screen.cursorVisible = visible;
    touch();
}

void setCursorShape(int start, int stop) {
    g_screen.cursorStart = start;
    g_screen.cursorStop = stop;
    touch();
}

void setPalette(int reg, int colour) {
    g_screen.palette[reg & 15] = static_cast<uint8_t>(colour & 15);
    touch();
}

uint8_t screenChar(int row, int col) {
    return g_screen.at(row, col).ch;
}
Cell screenCell(int row, int col) {
    return g_screen.at(row, col);
}

Cell shownCell(const TextScreen& s, int row, int col) {
    const Cell& c = s.at(row, col);
    return Cell{c.ch, s.palette[c.fg & 15], s.palette[c.bg & 15]};
}

std::string screenRowText(int row) {
    return rowText(g_screen, row);
}

std::string screenText() {
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r) {
        out += trimmedUtf8Row(g_screen, r);
        if (r < kScreenRows) out += '\n';
    }
    return out;
}

std::string lastWordsText(const TextScreen& s, std::string_view lineEnd) {
    int last = 0;
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c)
            if (s.at(r, c).ch != ' ' && s.at(r, c).ch != 0) last = r;
    std::string out;
    for (int r = 1; r <= last; ++r) {
        out += trimmedUtf8Row(s, r);
        out += lineEnd;
    }
    return out;
}

char32_t cp437ToUnicode(uint8_t ch) {
    return kCp437[ch];
}

uint8_t unicodeToCp437(char32_t cp) {
    if (cp >= 32 && cp < 127) return static_cast<uint8_t>(cp);
    for (int i = 1; i < 256; ++i)
        if (kCp437[i] == cp) return static_cast<uint8_t>(i);
    return 0;
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    for (char raw : cp437) {
        char32_t u = kCp437[static_cast<uint8_t>(raw)];
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<uint8_t>(utf8[i]);
        char32_t cp = b;
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (b >= 0x80 && extra == 0) { // stray continuation byte
            ++i;
            continue;
        }
        cp = extra ? (b & (0x3F >> extra)) : b;
        size_t j = i + 1;
        for (int k = 0; k < extra && j < utf8.size(); ++k, ++j)
            cp = (cp << 6) | (static_cast<uint8_t>(utf8[j]) & 0x3F);
        i = j;
        if (uint8_t c = (cp < 32 || cp == 127) ? static_cast<uint8_t>(cp) : unicodeToCp437(cp);
            c != 0 || cp == 0)
            out += static_cast<char>(c);
    }
    return out;
}

std::string cp437ToLatin1(std::string_view cp437) {
    std::string out;
    for (char raw : cp437) {
        auto ch = static_cast<uint8_t>(raw);
        char32_t u = ch < 128 ? ch : kCp437[ch];
        out += u < 256 ? static_cast<char>(u) : '?';
    }
    return out;
}

} // namespace mql::platform
