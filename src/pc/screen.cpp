/*
 * Keeps one shared text screen in memory, which the writers fill at its cursor in its current
 * colours. Output starts in line mode, where print and teletype also pass their text on to the
 * backend; the first clearScreen or locate ends that, and from then on the text goes to the cells
 * alone. Cursor column 81 is a valid state: the row is full and its wrap is still due.
 */
#include "pc/screen.hpp"

#include <algorithm>

#include "pc/backend.hpp"
#include "pc/keyboard.hpp"

namespace mql::platform {

namespace {

TextScreen g_screen;

void touch() {
    ++g_screen.generation;
}

// A one-way switch: only resetScreen brings line mode back.
void enterFullScreen() {
    if (!g_screen.fullScreen) {
        g_screen.fullScreen = true;
        touch();
    }
}

void scrollUp() {
    auto& c = g_screen.cells;
    // The ranges overlap, which std::copy allows because the destination starts before the source.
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
    // Only spaces at the end go. Cutting after the conversion is sound because no multi-byte UTF-8
    // character contains the byte 0x20.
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

// No touch here: the colours apply to later writes and change no cell on the screen. Values wrap
// to 0-15, so 17 becomes 1.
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
    // After exactly 80 characters the column is 81 with no wrap done yet, so this moves down one
    // row and leaves no empty one, unlike teletype.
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
            // Tab stops are columns 9, 17 and so on: from column 3 the next is (2 / 8 + 1) * 8 + 1
            // = 9. From columns 73-80 it is 81, so the blanks fill the row and the check after the
            // loop wraps it.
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
    // Columns off the screen are skipped, not shifted: col 0 with count 3 blanks columns 1 and 2.
    for (int c = std::max(col, 1); c < col + count && c <= kScreenCols; ++c)
        g_screen.at(row, c) = Cell{' ', g_screen.fg, g_screen.bg};
    touch();
}

int cursorRow() {
    return g_screen.row;
}
int cursorCol() {
    // A wrap still due (column 81) reads as column 80.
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

// The position is not checked: row must be 1-25 and col 1-80, here and in screenCell.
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
    // Colour does not count: a row of coloured blanks is empty. Empty rows above the last glyph
    // are kept, and a screen without glyphs gives an empty text.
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

} // namespace mql::platform
