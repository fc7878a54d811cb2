// The emulated PC text screen: 80x25 cells of a Unicode character plus
// attribute. Everything the program shows is written here; the backend only
// mirrors it. Rows and columns count from 1, as on the PC. The program's own
// texts are code page 437 and go in as those characters' Unicode forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/code_page.hpp"

namespace mql::pc {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

// The second cell of a wide character.
constexpr char32_t kWideRest = 0x110000;

struct Cell {
    char32_t ch = ' ';
    uint8_t fg = 7;
    uint8_t bg = 0;
    char32_t mark = 0; // a combining mark drawn over ch
    bool operator==(const Cell&) const = default;
};

struct TextScreen {
    std::array<Cell, kScreenCols * kScreenRows> cells{};
    std::array<uint8_t, 16> palette{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    int row = 1; // cursor, 1-based
    int col = 1;
    uint8_t fg = 7;
    uint8_t bg = 0;
    bool cursorVisible = true;
    int cursorStart = 6; // scan lines of an 8-line cell
    int cursorStop = 7;
    // Line mode until the first clear or positioned write: start-up prints
    // under the user's shell prompt, the DOS way.
    bool fullScreen = false;
    // Bumped on every change so a backend can tell whether to repaint.
    uint64_t generation = 0;

    Cell& at(int r, int c) { return cells[(r - 1) * kScreenCols + (c - 1)]; }
    const Cell& at(int r, int c) const { return cells[(r - 1) * kScreenCols + (c - 1)]; }
};

// The one screen of the program.
TextScreen& screen();

// Back to the power-on state (tests, and installing a backend).
void resetScreen();

// --- Writing, in the current colours at the cursor ---
void setColor(int fg, int bg);
void setForeground(int fg);
void clearScreen(); // current colours; cursor to 1,1; enters full-screen mode
// Cursor to row, column (BASIC's LOCATE order). Enters full-screen mode.
void locate(int row, int col);
// Whether typed text and files show as Unicode (utf8=yes). Off, every
// character takes one cell in code page 437, '?' for what it lacks.
void setUnicodeText(bool on);
bool unicodeText();

// Glyphs as they are: no control character is interpreted. Past column 80
// the text continues on the next row; below row 25 the screen scrolls.
void print(std::string_view cp437);
// UTF-8 text at the cursor, each character in its columns: a wide one takes
// two cells, a combining mark joins the character before it, one the
// terminal cannot draw shows as '?'. A code below 32 shows as its glyph.
void printText(std::string_view utf8);
// printText within `width` columns from the cursor: a wide character that
// would cross the edge shows as a blank. Answers the columns written.
int printTextIn(std::string_view utf8, int width);
// print, then a new line (column 1 of the next row, scrolling at the bottom).
void printLine(std::string_view cp437 = {});
// Teletype output, as a program's output or TYPE shows it: LF ends the line,
// CR returns to column 1, BEL beeps, BS moves left, TAB goes to the next
// multiple of 8; every other byte shows as its glyph. With Unicode text on, a
// line that is whole UTF-8 shows its characters as printText does.
void teletype(std::string_view bytes);
// Fill row's columns [col, col+count) with blanks in the current colours;
// cursor unchanged.
void blankCells(int row, int col, int count);

int cursorRow();
int cursorCol();
void showCursor(bool visible);
void setCursorShape(int start, int stop);
// Palette register reg shows colour `colour`; register 7 to 0 hides light
// grey text.
void setPalette(int reg, int colour);

// Shows the screen now, outside a wait: for a display that changes while
// the program works, like the font count running up.
void showScreen();

// --- Text measured in columns, as printText lays it out ---
// One character a piece: a code point with the combining marks after it.
std::vector<std::string> splitCharacters(std::string_view utf8);
int characterColumns(std::string_view character); // 1 or 2
int textColumns(std::string_view utf8);
// The characters within `width` columns from 1-based `column`; a wide
// character cut by either edge is left out.
std::string columnSlice(std::string_view utf8, int column, int width);
// A name within `width` columns: cut, it ends in an ellipsis.
std::string fitName(std::string_view utf8, int width);
// A line of a file as the screen shows it, in UTF-8: whole UTF-8 (with
// Unicode text on) as it is, otherwise each byte as its code page glyph;
// codes below 32 as their glyphs either way.
std::string screenFormOfLine(std::string_view bytes);

// --- Reading back ---
char32_t screenChar(int row, int col);
Cell screenCell(int row, int col);
// The cell in the colours the palette shows, as the terminal displays it.
Cell shownCell(const TextScreen& s, int row, int col);
// Characters of one row (80 bytes, code page 437; '?' for what the code page
// lacks and for a wide character's second cell), for read-back and tests.
std::string screenRowText(int row);
// Columns [first, last] of a row as UTF-8, each character once.
std::string screenRowUtf8(int row, int first = 1, int last = kScreenCols);
// The whole screen as UTF-8 text, rows joined with '\n', trailing blanks cut.
std::string screenText();
// What a backend leaves on the terminal at the end: the rows down to the last
// one holding a glyph, as UTF-8 with trailing blanks cut, each ended by lineEnd.
std::string lastWordsText(const TextScreen& s, std::string_view lineEnd);

} // namespace mql::pc
