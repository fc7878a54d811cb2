// The curses backend's record, shared by its set-up and output
// (terminal.cpp) and its input (terminal_read.cpp); not for use outside
// src/term.
#pragma once

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "pc/backend.hpp"
#include "term/line_backend.hpp"
#include "term/terminal_caps.hpp"
#include "term/terminal_input.hpp"

namespace mql::term::detail {

inline constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
inline constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Bracketed paste: a paste arrives marked, so what the line cannot take is
// dropped at once instead of beeping key by key.
inline constexpr const char* kPasteOn = "\x1b[?2004h";
inline constexpr const char* kPasteOff = "\x1b[?2004l";
// xterm: Alt sends Escape first (the eighth-bit form would collide with
// UTF-8); saved and restored around the run.
inline constexpr const char* kMetaEscOn = "\x1b[?1036s\x1b[?1034s\x1b[?1036h\x1b[?1034l";
inline constexpr const char* kMetaEscOff = "\x1b[?1036r\x1b[?1034r";

// The fewest rows the screen runs on: the 80x24 most terminals open with,
// the screen's last row shown when the cursor is there.
inline constexpr int kMinRows = pc::kScreenRows - 1;

// The driver's interrupt and stop characters, read as keys.
inline constexpr int kCtrlC = 0x03;
inline constexpr int kCtrlZ = 0x1a;

// Cursor as last shown.
struct CursorShown {
    int row = -1, col = -1;
    int visible = -1; // unknown at first: the terminal's own state
    bool underline = false;
    bool operator==(const CursorShown&) const = default;
};

// Curses as loadCurses leaves it for the backend.
struct CursesSetup {
    SCREEN* scr = nullptr;
    int read = -1; // curses writes into this pipe's other end
    FILE* out = nullptr;
    int colours = 0; // 16, 8 or 0 (none)
};

struct TerminalBackend final : pc::Backend {
    termios raw{};
    // Output processing is the user's in both modes: raw changes input only.
    bool translatesNewline = false;
    TerminalCaps caps;
    InputDecoder decoder;
    std::deque<pc::InputEvent> backlog;
    bool curses = false;
    bool inProgram = false;
    bool finished = false;
    SCREEN* scr = nullptr;
    // Curses writes into this pipe; sendCurses() passes it on in one write.
    int cursesRead = -1;
    FILE* cursesOut = nullptr;
    int colours = 0; // 16, 8 or 0 (none)
    bool tooSmall = false;
    bool noticeShown = false;
    int rowOffset = 0; // screen rows above the terminal's first: 1 when row 25 is wanted on 24
    std::array<pc::Cell, pc::kScreenCols * pc::kScreenRows> shown{};
    bool shownValid = false;
    uint64_t shownGeneration = 0;
    CursorShown cursorShown{};
    bool shapeSent = false;

    TerminalBackend(TerminalCaps terminal, const CursesSetup& setup);
    void present(const pc::TextScreen& s) override;
    void lineText(std::string_view cp437) override;
    void collect(std::chrono::milliseconds timeout, std::vector<pc::InputEvent>& out) override;
    bool hasMouse() override { return caps.mouse; }
    int inputDescriptor() override { return finished || inProgram ? -1 : STDIN_FILENO; }
    void bell() override;
    int charWidth(char32_t cp) override { return displayWidth(cp); }
    void sendClipboard(std::string_view sequence) override;
    void leaveForProgram() override;
    void returnFromProgram() override;
    void finish(const pc::TextScreen& s) override;

    void startCurses();
    void sendCurses(std::string_view before = {}, std::string_view after = {});
    void cursesOff();
    void cursesBackOn();
    void checkSize();
    void drawNotice();
    int rowOffsetFor(const CursorShown& want) const;
    void cellLook(const pc::Cell& d, attr_t& attr, short& pair) const;
    void drawCell(int r, int c, const pc::Cell& d);
    void deliverTooSmall(std::vector<pc::InputEvent>& out);
    void quitAtOnce(std::vector<pc::InputEvent>& out);
    bool readInput(InputClock::time_point now);
    struct Wakes {
        bool resized = false;
        bool continued = false;
    };
    Wakes takeWakes();
    void deliver(std::vector<pc::InputEvent>& out);
};

} // namespace mql::term::detail
