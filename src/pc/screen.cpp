/*
 * Keeps the text screen as a grid of cells with a cursor and current colours, and turns code page
 * bytes or UTF-8 into those cells. Bytes go through putGlyph and Unicode characters through
 * putChar, which picks a plain cell, a wide pair or a combining mark; teletype handles control
 * codes before either. The cursor may rest one column past the right edge until the next write
 * wraps it. Changes to what is shown raise the generation, and showScreen hands the grid to the
 * backend. Until clearScreen or locate enters full-screen mode, print, printText and teletype also
 * send their text to the backend as lines. The measuring functions follow the same Unicode switch
 * as the printing ones, so widths and layout agree.
 */
#include "pc/screen.hpp"

#include <algorithm>

#include "pc/backend.hpp"
#include "pc/keyboard.hpp"

namespace mql::pc {

namespace {

TextScreen g_screen;
bool g_unicode = false;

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
    // The ranges overlap, which std::copy allows here because the destination starts before the
    // source. Rows 2 to 25 land on rows 1 to 24, and the freed bottom row takes the current
    // colours.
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

// Overwriting either half of a wide character blanks the other half.
void unpair(int r, int c) {
    // Run before a cell is overwritten, so that no half of a wide character is left alone. The
    // cell at r, c itself is left for the caller to fill; only its neighbour changes. A blanked
    // first half loses its mark as well, since that belonged to the character.
    Cell& cell = g_screen.at(r, c);
    if (cell.ch == kWideRest) {
        if (c > 1) {
            g_screen.at(r, c - 1).ch = ' ';
            g_screen.at(r, c - 1).mark = 0;
        }
    } else if (c < kScreenCols && g_screen.at(r, c + 1).ch == kWideRest) {
        g_screen.at(r, c + 1).ch = ' ';
    }
}

void setCell(int r, int c, char32_t ch) {
    unpair(r, c);
    g_screen.at(r, c) = Cell{ch, g_screen.fg, g_screen.bg};
}

void putCell(char32_t ch) {
    // A cursor left past the last column by an earlier write wraps now, the way
    // the PC's print does it: a full 80-column row does not scroll by itself.
    if (g_screen.col > kScreenCols) newLine();
    setCell(g_screen.row, g_screen.col, ch);
    ++g_screen.col;
}

void putGlyph(uint8_t ch) {
    putCell(cp437ToUnicode(ch));
}

// A wide character never starts in the last column: that cell stays blank
// and the character goes to the next row.
void putWide(char32_t ch) {
    // In column 80 the blank moves the cursor to 81, and the next line wraps it. The pair then
    // starts at column 79 at the latest, so c + 1 stays within the row.
    if (g_screen.col == kScreenCols) putCell(' ');
    if (g_screen.col > kScreenCols) newLine();
    const int r = g_screen.row, c = g_screen.col;
    unpair(r, c);
    unpair(r, c + 1);
    g_screen.at(r, c) = Cell{ch, g_screen.fg, g_screen.bg};
    g_screen.at(r, c + 1) = Cell{kWideRest, g_screen.fg, g_screen.bg};
    g_screen.col += 2;
}

void attachMark(char32_t mark) {
    // The mark goes to the cell before the cursor, which may stand at 81 after a full row. After a
    // wide character in columns 5 and 6 the cursor is at 7, so c is 6 and steps back to 5, the
    // cell that holds the character.
    int c = std::min(g_screen.col, kScreenCols + 1) - 1;
    if (c >= 1 && g_screen.at(g_screen.row, c).ch == kWideRest) --c;
    // At column 1 the row has no character to join, so a blank is written to carry the mark.
    if (c < 1) {
        putCell(' ');
        c = g_screen.col - 1;
    }
    Cell& cell = g_screen.at(g_screen.row, c);
    if (cell.mark == 0) cell.mark = mark; // one mark a cell; the file keeps the rest
}

int widthOf(char32_t cp) {
    // Printable ASCII is answered here without asking the backend.
    if (cp >= 32 && cp < 127) return 1;
    return backend().charWidth(cp);
}

bool isControl(char32_t cp) {
    return cp < 32 || cp == 127;
}

// One character of Unicode text at the cursor.
void putChar(char32_t cp) {
    if (isControl(cp)) return putCell(cp437ToUnicode(static_cast<uint8_t>(cp)));
    // With Unicode off the character is stored as it is when the code page has it, and as '?' when
    // the lookup gives 0.
    if (!g_unicode) return putCell(unicodeToCp437(cp) != 0 ? cp : U'?');
    switch (widthOf(cp)) {
    case 0: attachMark(cp); break;
    case 1: putCell(cp); break;
    case 2: putWide(cp); break;
    default: putCell('?');
    }
}

void echoLineMode(std::string_view text) {
    if (!g_screen.fullScreen) backend().lineText(text);
}

std::string rowText(const TextScreen& s, int row) {
    std::string out;
    for (int c = 1; c <= kScreenCols; ++c) {
        const char32_t ch = s.at(row, c).ch;
        if (ch >= 32 && ch < 127) {
            out += static_cast<char>(ch);
        } else {
            // Each cell yields exactly one byte, so byte positions in the result match columns.
            // Glyphs with codes below 32 come out as those raw codes.
            const uint8_t code = ch == kWideRest ? 0 : unicodeToCp437(ch);
            out += code != 0 ? static_cast<char>(code) : '?';
        }
    }
    return out;
}

std::string rowUtf8(const TextScreen& s, int row, int first, int last) {
    std::string out;
    for (int c = std::max(first, 1); c <= std::min(last, kScreenCols); ++c) {
        const Cell& cell = s.at(row, c);
        // The character was written with its first cell, so a range that begins on the second half
        // leaves it out.
        if (cell.ch == kWideRest) continue;
        out += utf8Of(cell.ch == 0 ? U' ' : cell.ch);
        if (cell.mark != 0) out += utf8Of(cell.mark);
    }
    return out;
}

std::string trimmedUtf8Row(const TextScreen& s, int row) {
    std::string line = rowUtf8(s, row, 1, kScreenCols);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

bool hasEightBitByte(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// The bytes of a line as code page glyphs; a carriage return stays one.
std::string glyphsOfBytes(std::string_view bytes) {
    std::string out;
    for (char c : bytes)
        out += c == '\r' ? std::string(1, c) : cp437ToUtf8(std::string_view(&c, 1));
    return out;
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
    // Positions out of range are pulled to the nearest edge, so later writes stay inside the grid.
    g_screen.row = std::clamp(row, 1, kScreenRows);
    g_screen.col = std::clamp(col, 1, kScreenCols);
    touch();
}

// Affects only text written or measured afterwards; cells already on the screen keep their
// characters.
void setUnicodeText(bool on) {
    g_unicode = on;
}

bool unicodeText() {
    return g_unicode;
}

void print(std::string_view cp437) {
    for (char ch : cp437)
        putGlyph(static_cast<uint8_t>(ch));
    echoLineMode(cp437);
    touch();
}

void printText(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char u = decodeUtf8(utf8.substr(i));
        i += std::max<size_t>(u.length, 1);
        putChar(u.status == Utf8Char::Whole ? u.cp : U'?');
    }
    // The backend's line text is in the code page, so the UTF-8 is converted first; the test here
    // spares that work in full-screen mode.
    if (!g_screen.fullScreen) backend().lineText(utf8ToCp437(utf8));
    touch();
}

int printTextIn(std::string_view utf8, int width) {
    int used = 0;
    for (const std::string& piece : splitCharacters(utf8)) {
        const int cw = characterColumns(piece);
        // Stops at the first piece that doesn't fit. With width 5 and three wide characters, two
        // take 4 columns, the third becomes one blank, and the answer is 5. Text shorter than the
        // width isn't padded.
        if (used + cw > width) {
            if (used < width) {
                putCell(' ');
                ++used;
            }
            break;
        }
        for (size_t i = 0; i < piece.size();) {
            Utf8Char u = decodeUtf8(std::string_view(piece).substr(i));
            i += std::max<size_t>(u.length, 1);
            putChar(u.status == Utf8Char::Whole ? u.cp : U'?');
        }
        used += cw;
    }
    touch();
    return used;
}

void printLine(std::string_view cp437) {
    print(cp437);
    // A text of exactly 80 characters leaves the cursor at column 81, and this one new line takes
    // it to the next row, so no empty row follows as it does with teletype.
    newLine();
    echoLineMode("\n");
    touch();
}

namespace {

void teletypeChar(char32_t ch, bool unicode) {
    switch (ch) {
    case '\n': newLine(); break;
    case '\r': g_screen.col = 1; break;
    case 7: beep(); break;
    case 8:
        // Only moves the cursor; the character stays until it is overwritten.
        if (g_screen.col > 1) --g_screen.col;
        break;
    case '\t': {
        // Tab stops are columns 1, 9, 17 and so on: from column 3 next is 9. From columns 73 to 80
        // it is 81, so the rest of the row is blanked and the cursor wraps.
        int next = ((g_screen.col - 1) / 8 + 1) * 8 + 1;
        while (g_screen.col < next && g_screen.col <= kScreenCols)
            putCell(' ');
        if (g_screen.col > kScreenCols) newLine();
        break;
    }
    default:
        if (unicode)
            putChar(ch);
        else
            putGlyph(static_cast<uint8_t>(ch));
        // The BIOS teletype wraps at once: a line of exactly 80 characters
        // followed by LF leaves an empty row.
        if (g_screen.col > kScreenCols) newLine();
    }
}

} // namespace

// The choice between UTF-8 and code page is made for each line, with its LF included, so one line
// that isn't valid UTF-8 doesn't change how the others show. A line without high bytes takes the
// byte path, where ASCII looks the same.
void teletype(std::string_view bytes) {
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(start, end - start);
        start = end;
        if (g_unicode && hasEightBitByte(line) && isWholeUtf8(line)) {
            for (size_t i = 0; i < line.size();) {
                Utf8Char u = decodeUtf8(line.substr(i));
                i += u.length;
                teletypeChar(u.cp, true);
            }
        } else {
            for (char raw : line)
                teletypeChar(static_cast<uint8_t>(raw), false);
        }
    }
    echoLineMode(bytes);
    touch();
}

void blankCells(int row, int col, int count) {
    if (row < 1 || row > kScreenRows) return;
    // The end is counted from the col given, not the clamped one: col -1 with count 5 blanks
    // columns 1 to 3. Going through setCell also blanks the outer half of a wide character cut by
    // either end.
    for (int c = std::max(col, 1); c < col + count && c <= kScreenCols; ++c)
        setCell(row, c, ' ');
    touch();
}

int cursorRow() {
    return g_screen.row;
}
int cursorCol() {
    // Hides the resting place past the edge: after a full row the answer is 80, though the next
    // character goes to the following row.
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

std::vector<std::string> splitCharacters(std::string_view utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char u = decodeUtf8(utf8.substr(i));
        const size_t n = std::max<size_t>(u.length, 1);
        // Marks are joined only with Unicode on. Otherwise every code point is a piece of its own,
        // matching the one cell it takes when printed.
        const bool mark = g_unicode && u.status == Utf8Char::Whole && !isControl(u.cp) &&
                          u.cp >= 0x80 && widthOf(u.cp) == 0;
        // A mark at the very start has nothing to join and becomes its own piece.
        if (mark && !out.empty())
            out.back().append(utf8.substr(i, n));
        else
            out.emplace_back(utf8.substr(i, n));
        i += n;
    }
    return out;
}

int characterColumns(std::string_view character) {
    if (!g_unicode) return 1;
    Utf8Char u = decodeUtf8(character);
    if (u.status != Utf8Char::Whole || isControl(u.cp)) return 1;
    // Widths other than 2 count as 1: a mark on its own is given a column, and a character the
    // terminal can't draw prints as '?'.
    return widthOf(u.cp) == 2 ? 2 : 1;
}

int textColumns(std::string_view utf8) {
    int n = 0;
    for (const std::string& piece : splitCharacters(utf8))
        n += characterColumns(piece);
    return n;
}

std::string columnSlice(std::string_view utf8, int column, int width) {
    std::string out;
    int at = 1;
    const int last = column + width - 1;
    for (const std::string& piece : splitCharacters(utf8)) {
        if (at > last) break;
        const int cw = characterColumns(piece);
        const int end = at + cw - 1;
        // A piece wholly inside the window is copied. One that only overlaps it gives a blank,
        // which keeps the following columns in place: a wide character in columns 3 and 4 with a
        // window from column 4 yields one blank.
        if (at >= column && end <= last)
            out += piece;
        else if (std::max(at, column) <= std::min(end, last))
            out += ' '; // the half of a wide character inside the window
        at = end + 1;
    }
    return out;
}

std::string fitName(std::string_view utf8, int width) {
    if (textColumns(utf8) <= width) return std::string(utf8);
    std::string out;
    int used = 0;
    for (const std::string& piece : splitCharacters(utf8)) {
        const int cw = characterColumns(piece);
        // One column is kept for the ending. With width 8 the pieces may fill 7, or 6 when the
        // next one is wide and would cross.
        if (used + cw > width - 1) break;
        out += piece;
        used += cw;
    }
    // The code page has no ellipsis.
    return out + (g_unicode ? "\u2026" : "~");
}

std::string screenFormOfLine(std::string_view bytes) {
    // Lines of pure ASCII and lines that aren't whole UTF-8 are taken byte by byte.
    if (!hasEightBitByte(bytes) || !isWholeUtf8(bytes)) return glyphsOfBytes(bytes);
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        Utf8Char u = decodeUtf8(bytes.substr(i));
        i += u.length;
        if (u.cp < 0x80)
            out += glyphsOfBytes(std::string(1, static_cast<char>(u.cp)));
        else if (g_unicode || unicodeToCp437(u.cp) >= 0x80)
            out += utf8Of(u.cp);
        else
            out += '?';
    }
    return out;
}

char32_t screenChar(int row, int col) {
    return g_screen.at(row, col).ch;
}
Cell screenCell(int row, int col) {
    return g_screen.at(row, col);
}

Cell shownCell(const TextScreen& s, int row, int col) {
    const Cell& c = s.at(row, col);
    // Cells hold register numbers, so a palette change recolours the screen without rewriting any
    // cell.
    return Cell{c.ch, s.palette[c.fg & 15], s.palette[c.bg & 15], c.mark};
}

std::string screenRowText(int row) {
    return rowText(g_screen, row);
}

std::string screenRowUtf8(int row, int first, int last) {
    return rowUtf8(g_screen, row, first, last);
}

std::string screenText() {
    std::string out;
    // Empty rows are kept as empty lines, so the text has 24 line breaks whatever the screen
    // holds.
    for (int r = 1; r <= kScreenRows; ++r) {
        out += trimmedUtf8Row(g_screen, r);
        if (r < kScreenRows) out += '\n';
    }
    return out;
}

std::string lastWordsText(const TextScreen& s, std::string_view lineEnd) {
    // Stays 0 on a screen of blanks, which gives an empty result. Blank rows above the last used
    // one are kept, so the vertical layout survives.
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

void showScreen() {
    backend().present(screen());
}

} // namespace mql::pc
