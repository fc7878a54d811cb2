// The terminal backend. Curses draws the screen; input is read as raw bytes
// and decoded by terminal_input, so nothing waits unseen in a curses buffer
// while poll() sleeps.
#include "platform/terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/terminal_caps.hpp"
#include "platform/terminal_input.hpp"

namespace mql::platform {

namespace {

// ---------------------------------------------------------------------------
// Restoring the terminal from a signal handler or at exit: only what is safe
// there (write, tcsetattr, _exit), with the sequences made up beforehand.

struct Restore {
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t fullScreen = 0; // curses mode on: the alternate screen is to be left
    termios original{};
    char reset[160] = {};
    size_t resetLen = 0;
    char leave[64] = {};
    size_t leaveLen = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
};

Restore g_restore;

void writeAll(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void writeAll(const std::string& s) {
    writeAll(s.data(), s.size());
}

void restoreNow() {
    writeAll(g_restore.reset, g_restore.resetLen);
    if (g_restore.fullScreen) writeAll(g_restore.leave, g_restore.leaveLen);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_restore.original);
}

extern "C" void onEndingSignal(int sig) {
    if (g_restore.armed) restoreNow();
    _exit(128 + sig);
}

extern "C" void onResize(int) {
    int saved = errno;
    if (g_restore.wakeWrite >= 0) {
        ssize_t ignored = write(g_restore.wakeWrite, "w", 1);
        (void)ignored;
    }
    errno = saved;
}

extern "C" void restoreAtExit() {
    if (g_restore.armed) {
        g_restore.armed = 0;
        restoreNow();
    }
}

void copyInto(char* dst, size_t cap, size_t& len, const std::string& s) {
    len = std::min(s.size(), cap);
    std::memcpy(dst, s.data(), len);
}

// ---------------------------------------------------------------------------

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";
// xterm: Alt sends Escape first (the eighth-bit form would collide with
// UTF-8); saved and restored around the run.
constexpr const char* kMetaEscOn = "\x1b[?1036s\x1b[?1034s\x1b[?1036h\x1b[?1034l";
constexpr const char* kMetaEscOff = "\x1b[?1036r\x1b[?1034r";

// PC colour order to ANSI order.
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short ansiColour(int pc) {
    return static_cast<short>(kAnsi[pc & 7] + (pc & 8));
}

// Cursor as last shown.
struct CursorShown {
    int row = -1, col = -1;
    int visible = -1; // unknown at first: the terminal's own state
    bool underline = false;
    bool operator==(const CursorShown&) const = default;
};

struct TerminalBackend final : Backend {
    termios raw{};
    // Output processing is the user's in both modes: raw changes input only.
    bool translatesNewline = false;
    TerminalCaps caps;
    InputDecoder decoder;
    std::deque<InputEvent> backlog;
    bool curses = false;
    bool inProgram = false;
    bool finished = false;
    SCREEN* scr = nullptr;
    int colours = 0; // 16, 8 or 0 (none)
    bool tooSmall = false;
    bool noticeShown = false;
    std::array<Cell, kScreenCols * kScreenRows> shown{};
    bool shownValid = false;
    uint64_t shownGeneration = 0;
    CursorShown cursorShown{};
    bool shapeSent = false;

    TerminalBackend();
    void present(const TextScreen& s) override;
    void lineText(std::string_view cp437) override;
    void collect(std::chrono::milliseconds timeout, std::vector<InputEvent>& out) override;
    bool hasMouse() override { return caps.mouse; }
    void bell() override;
    void sendClipboard(std::string_view sequence) override;
    void leaveForProgram() override;
    void returnFromProgram() override;
    void finish(const TextScreen& s) override;

    void startCurses();
    void cursesOff();
    void cursesBackOn();
    void checkSize();
    void drawNotice();
    void drawCell(int r, int c, const Cell& d);
    bool readInput(InputClock::time_point now);
    bool takeResize();
    void deliver(std::vector<InputEvent>& out);
};

TerminalBackend::TerminalBackend() {
    caps = readTerminalCaps();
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
    // Keys raw and unechoed. Ctrl+C stays the interrupt (the program ends,
    // terminal restored); Ctrl+Z and Ctrl+\ come in as keys, so the terminal
    // is never left behind by a stop or a core dump.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    translatesNewline = (raw.c_oflag & OPOST) && (raw.c_oflag & ONLCR);

    std::string reset = "\x18"; // cancels a sequence cut off by the signal
    reset += kMouseOff;
    if (caps.cursorShape) reset += "\x1b[0 q";
    reset += "\x1b[0m\x1b[?25h";
    if (caps.xtermMeta) reset += kMetaEscOff;
    copyInto(g_restore.reset, sizeof g_restore.reset, g_restore.resetLen, reset);
    copyInto(g_restore.leave, sizeof g_restore.leave, g_restore.leaveLen, caps.leaveAlternate);

    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onEndingSignal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    // Installed before curses starts, so curses keeps its hands off it.
    sa.sa_handler = onResize;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);

    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    if (caps.xtermMeta) writeAll(kMetaEscOn);
    static bool atexitInstalled = false;
    if (!atexitInstalled) {
        atexitInstalled = true;
        std::atexit(restoreAtExit);
    }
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
        default: out += cp437ToUtf8(std::string_view(&ch, 1));
        }
    }
    writeAll(out);
}

void TerminalBackend::startCurses() {
    // Wide characters need a UTF-8 locale; only the character type is taken
    // from the environment, so number formatting stays the same.
    setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
    scr = newterm(nullptr, stdout, stdin);
    if (scr == nullptr) throw std::runtime_error("cannot start curses on this terminal");
    set_term(scr);
    curses = true;
    g_restore.fullScreen = 1;
    // Curses would cut a refresh short when input is waiting; the screen is
    // then half drawn until the next change.
    typeahead(-1);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    def_prog_mode();

    colours = 0;
    if (has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS >= 256)
            colours = 16;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            colours = 8;
    }
    if (colours) {
        // Pair 0 is black on black, like the rest of the table.
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int fg = 0; fg < colours; ++fg)
            for (int bg = 0; bg < colours; ++bg)
                if (fg || bg)
                    init_pair(static_cast<short>(fg * colours + bg), ansiColour(fg),
                              ansiColour(bg));
    }
    if (caps.mouse) writeAll(kMouseOn);
    checkSize();
    shapeSent = false;
}

void TerminalBackend::checkSize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
    // Every resize redraws the notice: one drawn for a narrower terminal is cut short.
    tooSmall = LINES < kScreenRows || COLS < kScreenCols;
    noticeShown = false;
    clearok(curscr, TRUE);
    erase();
    shownValid = false;
    cursorShown = CursorShown{};
}

void TerminalBackend::drawNotice() {
    erase();
    const char* lines[] = {"The terminal is too small.", "Please make it at least",
                           "80 columns by 25 rows."};
    for (int i = 0; i < 3 && i < LINES; ++i)
        mvaddnstr(i, 0, lines[i], COLS);
    curs_set(0);
    refresh();
    noticeShown = true;
}

void TerminalBackend::drawCell(int r, int c, const Cell& d) {
    attr_t attr = A_NORMAL;
    short pair = 0;
    if (colours == 16) {
        pair = static_cast<short>(d.fg * 16 + d.bg);
    } else if (colours == 8) {
        if (d.fg & 8) attr |= A_BOLD;
        pair = static_cast<short>((d.fg & 7) * 8 + (d.bg & 7));
    } else {
        if (d.fg & 8) attr |= A_BOLD;
        if (d.bg != 0 && (d.fg & 7) == 0) attr |= A_REVERSE;
    }
    wchar_t wch[2] = {static_cast<wchar_t>(cp437ToUnicode(d.ch)), 0};
    cchar_t cc;
    setcchar(&cc, wch, attr, pair, nullptr);
    mvadd_wch(r - 1, c - 1, &cc);
}

void TerminalBackend::present(const TextScreen& s) {
    if (finished || inProgram || !s.fullScreen) return;
    if (!curses) startCurses();
    if (tooSmall) {
        if (!noticeShown) drawNotice();
        return;
    }
    CursorShown want{s.row, std::min(s.col, kScreenCols), s.cursorVisible ? 1 : 0,
                     s.cursorStart >= 6};
    if (shownValid && s.generation == shownGeneration && want == cursorShown) return;
    bool changed = false;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            Cell d = shownCell(s, r, c);
            Cell& old = shown[(r - 1) * kScreenCols + (c - 1)];
            if (shownValid && old == d) continue;
            old = d;
            drawCell(r, c, d);
            changed = true;
        }
    }
    shownValid = true;
    shownGeneration = s.generation;
    if (want.visible != cursorShown.visible) curs_set(want.visible);
    move(want.row - 1, want.col - 1);
    if (changed || !(want == cursorShown)) refresh();
    if (caps.cursorShape && (!shapeSent || want.underline != cursorShown.underline)) {
        // The PC cursor blinks: blinking underline (insert) or blinking block.
        writeAll(want.underline ? "\x1b[3 q" : "\x1b[1 q");
        shapeSent = true;
    }
    cursorShown = want;
}

void TerminalBackend::bell() {
    if (curses && !inProgram)
        beep();
    else
        writeAll("\a");
}

void TerminalBackend::sendClipboard(std::string_view sequence) {
    if (finished || inProgram) return;
    present(screen());
    // Whatever curses still holds goes out first.
    fflush(stdout);
    writeAll(sequence.data(), sequence.size());
}

// Mouse reporting and the cursor shape off, curses mode left, the user's own
// terminal modes back.
void TerminalBackend::cursesOff() {
    if (curses) {
        if (caps.mouse) writeAll(kMouseOff);
        if (caps.cursorShape) writeAll("\x1b[0 q");
        curs_set(1);
        endwin();
        g_restore.fullScreen = 0;
    }
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_restore.original);
}

void TerminalBackend::cursesBackOn() {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    if (!curses) return;
    refresh(); // curses takes its modes and the alternate screen back
    g_restore.fullScreen = 1;
    if (caps.mouse) writeAll(kMouseOn);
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
    cursesBackOn();
    decoder = InputDecoder{};
    present(screen());
}

void TerminalBackend::finish(const TextScreen& s) {
    if (finished) return;
    finished = true;
    if (!inProgram) cursesOff();
    if (caps.xtermMeta) writeAll(kMetaEscOff);
    g_restore.armed = 0;
    if (!s.fullScreen) return;
    // The last words stay under the user's earlier output.
    writeAll(lastWordsText(s, translatesNewline ? "\n" : "\r\n"));
}

// --- Input ------------------------------------------------------------------

// Reads what the terminal has sent so far. False once the terminal is gone.
bool TerminalBackend::readInput(InputClock::time_point now) {
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int n = poll(&p, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return true;
        char buf[512];
        ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        std::vector<InputEvent> events;
        decodeBytes(decoder, std::string_view(buf, static_cast<size_t>(got)), now, events);
        backlog.insert(backlog.end(), events.begin(), events.end());
    }
}

bool TerminalBackend::takeResize() {
    char buf[64];
    bool any = false;
    while (g_restore.wakeRead >= 0 && read(g_restore.wakeRead, buf, sizeof buf) > 0)
        any = true;
    return any;
}

void TerminalBackend::deliver(std::vector<InputEvent>& out) {
    if (tooSmall && curses) return; // kept until the user can see the screen again
    out.insert(out.end(), backlog.begin(), backlog.end());
    backlog.clear();
}

void TerminalBackend::collect(std::chrono::milliseconds timeout, std::vector<InputEvent>& out) {
    if (finished) return;
    auto start = InputClock::now();
    for (;;) {
        auto now = InputClock::now();
        if (!readInput(now)) {
            // The terminal hung up without a SIGHUP: end the same way.
            raise(SIGHUP);
            return;
        }
        if (takeResize() && curses && !inProgram) {
            checkSize();
            present(screen());
            InputEvent e;
            e.kind = InputEvent::Resize;
            out.push_back(e);
        }
        std::vector<InputEvent> late;
        decodeTimeout(decoder, now, late);
        backlog.insert(backlog.end(), late.begin(), late.end());
        deliver(out);
        if (!out.empty() || timeout.count() == 0) return;

        int waitMs = -1;
        if (timeout.count() > 0) {
            auto left =
                timeout - std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
            if (left.count() <= 0) return;
            waitMs = static_cast<int>(left.count());
        }
        if (auto d = decoderWait(decoder, now)) {
            int dm = static_cast<int>(d->count());
            waitMs = waitMs < 0 ? dm : std::min(waitMs, dm);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_restore.wakeRead, POLLIN, 0}};
        poll(fds, g_restore.wakeRead >= 0 ? 2 : 1, waitMs);
    }
}

} // namespace

std::unique_ptr<Backend> makeTerminalBackend() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
    return std::make_unique<TerminalBackend>();
}

} // namespace mql::platform
