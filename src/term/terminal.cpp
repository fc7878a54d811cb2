// The terminal backend. Curses draws the screen; input is read as raw bytes
// and decoded by terminal_input (terminal_read.cpp), so nothing waits unseen
// in a curses buffer while poll() sleeps.
#include "term/terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/keyboard.hpp"
#include "term/endings.hpp"
#include "term/terminal_backend.hpp"

namespace mql::term {

namespace detail {

namespace {

// PC colour order to ANSI order.
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short ansiColour(int pc) {
    return static_cast<short>(kAnsi[pc & 7] + (pc & 8));
}

} // namespace

// Curses set up for the terminal, before anything is drawn: the one load of
// its terminal description. False when it has none.
bool loadCurses(CursesSetup& c) {
    // Wide characters need a UTF-8 locale; only the character type is taken
    // from the environment, so number formatting stays the same.
    setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
    // Curses flushes its buffer whenever it is full, and before its first
    // endwin() at every cursor move: written straight to the terminal, one
    // screen took dozens of writes. It writes into a pipe instead, and each
    // screen update reaches the terminal in one write (the terminal's size and
    // modes are this backend's business anyway). The pipe holds many screens.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    fcntl(out[1], F_SETPIPE_SZ, 1 << 20);
    c.read = out[0];
    c.out = fdopen(out[1], "w");
    if (c.out == nullptr) return false;
    c.scr = newterm(nullptr, c.out, stdin);
    if (c.scr == nullptr) return false;
    set_term(c.scr);
    // Curses would cut a refresh short when input is waiting; the screen is
    // then half drawn until the next change.
    typeahead(-1);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    // Leaving curses mode once, before anything is drawn, ends the flush at
    // every cursor move (a write into the pipe each); the first refresh takes
    // curses mode back.
    endwin();

    const int colours = has_colors() && start_color() == OK
                            ? (COLORS >= 16 && COLOR_PAIRS >= 256 ? 16
                               : COLORS >= 8 && COLOR_PAIRS >= 64 ? 8
                                                                  : 0)
                            : 0;
    c.colours = colours;
    if (colours) {
        // Pair 0 is black on black, like the rest of the table.
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int fg = 0; fg < colours; ++fg)
            for (int bg = 0; bg < colours; ++bg)
                if (fg || bg)
                    init_pair(static_cast<short>(fg * colours + bg), ansiColour(fg),
                              ansiColour(bg));
    }
    return true;
}

TerminalBackend::TerminalBackend(TerminalCaps terminal, const CursesSetup& setup)
    : caps(std::move(terminal)), scr(setup.scr), cursesRead(setup.read), cursesOut(setup.out),
      colours(setup.colours) {
    int wake[2];
    if (g_restore.wakeRead < 0 && pipe(wake) == 0) {
        g_restore.wakeRead = wake[0];
        g_restore.wakeWrite = wake[1];
        for (int fd : wake) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    tcgetattr(STDIN_FILENO, &g_restore.original);
    raw = g_restore.original;
    // Keys raw and unechoed, the signal characters off: the driver would
    // act on a Ctrl+C or Ctrl+Z inside a paste. Typed, they come in as keys
    // and readInput makes them the interrupt and the stop; Ctrl+\ stays a
    // key, so a slip of the finger makes no core dump.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    translatesNewline = (raw.c_oflag & OPOST) && (raw.c_oflag & ONLCR);
    g_restore.raw = raw;

    std::string reset = "\x18"; // cancels a sequence cut off by the signal
    reset += kMouseOff;
    reset += kPasteOff;
    if (caps.cursorShape) reset += "\x1b[0 q";
    reset += "\x1b[0m\x1b[?25h";
    if (caps.xtermMeta) reset += kMetaEscOff;
    copyInto(g_restore.reset, sizeof g_restore.reset, g_restore.resetLen, reset);
    copyInto(g_restore.leave, sizeof g_restore.leave, g_restore.leaveLen, caps.leaveAlternate);
    copyInto(g_restore.enter, sizeof g_restore.enter, g_restore.enterLen, caps.enterAlternate);
    copyInto(g_restore.resume, sizeof g_restore.resume, g_restore.resumeLen,
             caps.xtermMeta ? kMetaEscOn : "");
    installHandlers();

    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    if (caps.xtermMeta) writeAll(kMetaEscOn);
    g_restore.ownModes = 1;
    g_restore.armed = 1;
}

// --- Output -----------------------------------------------------------------

void TerminalBackend::lineText(std::string_view cp437) {
    if (finished) return;
    std::string out;
    for (char ch : cp437) {
        switch (ch) {
        case '\n': out += translatesNewline ? "\n" : "\r\n"; break;
        case '\r':
        case '\b':
        case '\t': out += ch; break;
        case '\a': break; // the teletype beeps through bell()
        default: out += pc::cp437ToUtf8(std::string_view(&ch, 1));
        }
    }
    writeAll(out);
}

void TerminalBackend::startCurses() {
    curses = true;
    g_restore.fullScreen = 1;
    // Goes out with the first screen.
    sendCurses({}, std::string(kPasteOn) + (caps.mouse ? kMouseOn : ""));
    checkSize();
    shapeSent = false;
}

void TerminalBackend::sendCurses(std::string_view before, std::string_view after) {
    std::string out(before);
    char buf[16384];
    for (;;) {
        ssize_t n = read(cursesRead, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    out += after;
    writeAll(out);
}

void TerminalBackend::checkSize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
    // Every resize redraws the notice: one drawn for a narrower terminal is cut short.
    tooSmall = LINES < kMinRows || COLS < pc::kScreenCols;
    noticeShown = false;
    clearok(curscr, TRUE);
    erase();
    shownValid = false;
    cursorShown = CursorShown{};
}

void TerminalBackend::drawNotice() {
    erase();
    const std::string size =
        "This one is " + std::to_string(COLS) + "x" + std::to_string(LINES) + ".";
    const char* lines[] = {"The terminal is too small.", "Please make it at least",
                           "80 columns by 24 rows.", size.c_str(), "Press Esc to quit."};
    for (int i = 0; i < 5 && i < LINES; ++i)
        mvaddnstr(i, 0, lines[i], COLS);
    curs_set(0);
    refresh();
    sendCurses();
    noticeShown = true;
}

// A terminal one row short shows screen rows 1 to 24, or 2 to 25 while the
// cursor is on row 25 (the prompts there), so the user sees what is typed.
int TerminalBackend::rowOffsetFor(const CursorShown& want) const {
    if (LINES >= pc::kScreenRows) return 0;
    return want.visible == 1 && want.row == pc::kScreenRows ? pc::kScreenRows - LINES : 0;
}

void TerminalBackend::cellLook(const pc::Cell& d, attr_t& attr, short& pair) const {
    attr = A_NORMAL;
    pair = 0;
    if (colours == 16) {
        pair = static_cast<short>(d.fg * 16 + d.bg);
    } else if (colours == 8) {
        if (d.fg & 8) attr |= A_BOLD;
        pair = static_cast<short>((d.fg & 7) * 8 + (d.bg & 7));
    } else {
        if (d.fg & 8) attr |= A_BOLD;
        if (d.bg != 0 && (d.fg & 7) == 0) attr |= A_REVERSE;
    }
}

// Plain ASCII needs none of the wide-character work (a width lookup per
// cell), and goes to curses a run at a time, which is most of what a full
// screen costs.
static bool plainAscii(const pc::Cell& d) {
    return d.ch >= 32 && d.ch < 127 && d.mark == 0;
}

void TerminalBackend::drawCell(int r, int c, const pc::Cell& d) {
    attr_t attr;
    short pair;
    cellLook(d, attr, pair);
    const int line = r - 1 - rowOffset;
    if (line < 0 || line >= LINES) return;
    if (plainAscii(d)) {
        mvaddch(line, c - 1, static_cast<chtype>(d.ch) | attr | COLOR_PAIR(pair));
        return;
    }
    // The second cell of a wide character is drawn with its first.
    if (d.ch == pc::kWideRest) return;
    wchar_t wch[3] = {static_cast<wchar_t>(d.ch), static_cast<wchar_t>(d.mark), 0};
    if (wcwidth(wch[0]) < 0) wch[0] = L'?';
    cchar_t cc;
    setcchar(&cc, wch, attr, pair, nullptr);
    mvadd_wch(line, c - 1, &cc);
}

void TerminalBackend::present(const pc::TextScreen& s) {
    if (finished || inProgram || !s.fullScreen) return;
    if (!curses) startCurses();
    if (tooSmall) {
        if (!noticeShown) drawNotice();
        return;
    }
    CursorShown want{s.row, std::min(s.col, pc::kScreenCols), s.cursorVisible ? 1 : 0,
                     s.cursorStart >= 6};
    if (int offset = rowOffsetFor(want); offset != rowOffset) {
        rowOffset = offset;
        shownValid = false;
    }
    if (shownValid && s.generation == shownGeneration && want == cursorShown) return;
    bool changed = false;
    chtype run[pc::kScreenCols];
    int runFrom = 0, runLength = 0;
    for (int r = 1; r <= pc::kScreenRows; ++r) {
        const int line = r - 1 - rowOffset;
        const bool onScreen = line >= 0 && line < LINES;
        auto flush = [&] {
            if (runLength > 0) mvaddchnstr(line, runFrom - 1, run, runLength);
            runLength = 0;
        };
        for (int c = 1; c <= pc::kScreenCols; ++c) {
            pc::Cell d = shownCell(s, r, c);
            pc::Cell& old = shown[(r - 1) * pc::kScreenCols + (c - 1)];
            if (shownValid && old == d) {
                flush();
                continue;
            }
            old = d;
            changed = true;
            if (plainAscii(d) && onScreen) {
                attr_t attr;
                short pair;
                cellLook(d, attr, pair);
                if (runLength == 0) runFrom = c;
                run[runLength++] = static_cast<chtype>(d.ch) | attr | COLOR_PAIR(pair);
                continue;
            }
            flush();
            // A wide character's second half changed alone: its first cell
            // draws both.
            if (d.ch == pc::kWideRest && c > 1) drawCell(r, c - 1, pc::shownCell(s, r, c - 1));
            drawCell(r, c, d);
        }
        flush();
    }
    shownValid = true;
    shownGeneration = s.generation;
    if (want.visible != cursorShown.visible) curs_set(want.visible);
    move(std::clamp(want.row - 1 - rowOffset, 0, LINES - 1), want.col - 1);
    if (changed || !(want == cursorShown)) refresh();
    std::string_view shape;
    if (caps.cursorShape && (!shapeSent || want.underline != cursorShown.underline)) {
        // The PC cursor blinks: blinking underline (insert) or blinking block.
        shape = want.underline ? "\x1b[3 q" : "\x1b[1 q";
        shapeSent = true;
    }
    sendCurses({}, shape);
    cursorShown = want;
}

void TerminalBackend::bell() {
    if (curses && !inProgram) {
        ::beep(); // curses, not the PC speaker above it
        sendCurses();
    } else {
        writeAll("\a");
    }
}

void TerminalBackend::sendClipboard(std::string_view sequence) {
    if (finished || inProgram) return;
    present(pc::screen());
    sendCurses({}, sequence);
}

// Mouse reporting and the cursor shape off, curses mode left, the user's own
// terminal modes back.
void TerminalBackend::cursesOff() {
    if (curses) {
        std::string first;
        first += kPasteOff;
        if (caps.mouse) first += kMouseOff;
        if (caps.cursorShape) first += "\x1b[0 q";
        curs_set(1);
        endwin();
        sendCurses(first);
        g_restore.fullScreen = 0;
    }
    g_restore.ownModes = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_restore.original);
}

void TerminalBackend::cursesBackOn() {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    g_restore.ownModes = 1;
    if (!curses) return;
    refresh(); // curses takes the alternate screen back
    g_restore.fullScreen = 1;
    sendCurses({}, std::string(kPasteOn) + (caps.mouse ? kMouseOn : ""));
    checkSize();
    shapeSent = false;
}

void TerminalBackend::leaveForProgram() {
    if (finished || inProgram) return;
    cursesOff();
    inProgram = true;
}

void TerminalBackend::returnFromProgram() {
    if (finished || !inProgram) return;
    inProgram = false;
    takeWakes(); // a resize or a stop meanwhile: the repaint below covers both
    cursesBackOn();
    decoder = InputDecoder{};
    present(pc::screen());
}

void TerminalBackend::finish(const pc::TextScreen& s) {
    if (finished) return;
    finished = true;
    if (!inProgram) cursesOff();
    if (caps.xtermMeta) writeAll(kMetaEscOff);
    g_restore.armed = 0;
    if (!s.fullScreen) return;
    // The last words stay under the user's earlier output.
    writeAll(pc::lastWordsText(s, translatesNewline ? "\n" : "\r\n"));
}

} // namespace detail

std::unique_ptr<pc::Backend> makeTerminalBackend(std::string& problem) {
    problem = terminalProblem();
    if (!problem.empty()) return nullptr;
    detail::CursesSetup setup;
    if (!detail::loadCurses(setup)) {
        problem = undescribedTerminal();
        return nullptr;
    }
    TerminalCaps caps = readTerminalCaps();
    problem = caps.problem;
    if (!problem.empty()) {
        delscreen(setup.scr);
        return nullptr;
    }
    return std::make_unique<detail::TerminalBackend>(std::move(caps), setup);
}

} // namespace mql::term
