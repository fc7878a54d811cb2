// The terminal backend. Curses draws the screen; input is read as raw bytes
// and decoded by terminal_input, so nothing waits unseen in a curses buffer
// while poll() sleeps.
#include "term/terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>

#include "os/children.hpp"
#include "pc/keyboard.hpp"
#include "term/terminal_caps.hpp"
#include "term/terminal_input.hpp"

namespace mql::term {

namespace {

// ---------------------------------------------------------------------------
// Restoring the terminal from a signal handler or at exit: only what is safe
// there (write, tcsetattr, kill, waitpid), with the sequences made up
// beforehand.

struct Restore {
    volatile sig_atomic_t armed = 0;      // a terminal backend runs
    volatile sig_atomic_t ownModes = 0;   // our raw modes are set (not while a program runs)
    volatile sig_atomic_t fullScreen = 0; // curses mode on: the alternate screen is to be left
    termios original{};
    termios raw{};
    char reset[160] = {};
    size_t resetLen = 0;
    char leave[64] = {};
    size_t leaveLen = 0;
    char enter[64] = {};
    size_t enterLen = 0;
    char resume[64] = {};
    size_t resumeLen = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
};

Restore g_restore;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};
std::terminate_handler g_previousTerminate = nullptr;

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
    tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.original);
}

// Children first: an editor ended after the reset would leave its own modes.
void endEverything() {
    os::endChildren();
    if (g_restore.armed) {
        g_restore.armed = 0;
        restoreNow();
    }
}

void wake(char why) {
    int saved = errno;
    if (g_restore.wakeWrite >= 0) {
        ssize_t ignored = write(g_restore.wakeWrite, &why, 1);
        (void)ignored;
    }
    errno = saved;
}

void setHandler(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    // One at a time: a signal that comes during an ending dies with it.
    for (int other : kEndingSignals)
        sigaddset(&sa.sa_mask, other);
    sigaddset(&sa.sa_mask, SIGTSTP);
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The default action, so a parent sees the real cause (and a core dump
// where the system makes one).
[[noreturn]] void reraise(int sig) {
    setHandler(sig, SIG_DFL, 0);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);
}

extern "C" void onEndingSignal(int sig) {
    endEverything();
    reraise(sig);
}

extern "C" void onStop(int) {
    int saved = errno;
    const bool ours = g_restore.armed && g_restore.ownModes;
    if (ours) restoreNow();
    setHandler(SIGTSTP, SIG_DFL, 0);
    unblock(SIGTSTP);
    // Stopped here until SIGCONT; at once back in a process group without
    // job control, where the system discards the stop.
    raise(SIGTSTP);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    setHandler(SIGTSTP, onStop, SA_RESTART);
    if (ours) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.raw);
        writeAll(g_restore.resume, g_restore.resumeLen);
        if (g_restore.fullScreen) writeAll(g_restore.enter, g_restore.enterLen);
    }
    // The program repaints the screen, as after SIGCONT: where the stop was
    // discarded no SIGCONT comes, and the screen just left stays blank.
    wake('c');
    errno = saved;
}

extern "C" void onContinue(int) {
    wake('c');
}

extern "C" void onResize(int) {
    wake('w');
}

extern "C" void restoreAtExit() {
    if (g_restore.armed) {
        g_restore.armed = 0;
        restoreNow();
    }
}

// An exception that escaped everything: the terminal first, then the
// runtime's message and abort (whose handler finds nothing left to do).
[[noreturn]] void onTerminate() {
    endEverything();
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

void copyInto(char* dst, size_t cap, size_t& len, const std::string& s) {
    len = std::min(s.size(), cap);
    std::memcpy(dst, s.data(), len);
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Room to restore the terminal after a stack overflow.
    static char altStack[64 * 1024];
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t ss{};
        ss.ss_sp = altStack;
        ss.ss_size = sizeof altStack;
        sigaltstack(&ss, nullptr);
    }
    for (int sig : kEndingSignals)
        setHandler(sig, onEndingSignal, SA_RESETHAND | SA_ONSTACK);
    // Installed before curses starts, so curses keeps its hands off them. A
    // stop the parent ignores stays ignored: Ctrl+Z then leaves the screen be.
    struct sigaction inherited {};
    if (sigaction(SIGTSTP, nullptr, &inherited) != 0 || inherited.sa_handler != SIG_IGN)
        setHandler(SIGTSTP, onStop, SA_RESTART);
    setHandler(SIGCONT, onContinue, SA_RESTART);
    setHandler(SIGWINCH, onResize, SA_RESTART);
    g_previousTerminate = std::set_terminate(onTerminate);
    std::atexit(restoreAtExit);
}

// ---------------------------------------------------------------------------

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Bracketed paste: a paste arrives marked, so what the line cannot take is
// dropped at once instead of beeping key by key.
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";
// xterm: Alt sends Escape first (the eighth-bit form would collide with
// UTF-8); saved and restored around the run.
constexpr const char* kMetaEscOn = "\x1b[?1036s\x1b[?1034s\x1b[?1036h\x1b[?1034l";
constexpr const char* kMetaEscOff = "\x1b[?1036r\x1b[?1034r";

// The fewest rows the screen runs on: the 80x24 most terminals open with,
// the screen's last row shown when the cursor is there.
constexpr int kMinRows = pc::kScreenRows - 1;

// The driver's interrupt and stop characters, read as keys.
constexpr int kCtrlC = 0x03;
constexpr int kCtrlZ = 0x1a;

// PC colour order to ANSI order.
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short ansiColour(int pc) {
    return static_cast<short>(kAnsi[pc & 7] + (pc & 8));
}

// Widths as the terminal's locale gives them; the C locale knows no
// character beyond ASCII, so a UTF-8 one is taken for the question.
int displayWidth(char32_t cp) {
    static const bool ready = [] {
        setlocale(LC_CTYPE, "");
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
        return true;
    }();
    (void)ready;
    return wcwidth(static_cast<wchar_t>(cp));
}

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

void TerminalBackend::drawCell(int r, int c, const pc::Cell& d) {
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
    const int line = r - 1 - rowOffset;
    if (line < 0 || line >= LINES) return;
    // Plain ASCII needs none of the wide-character work (a width lookup per
    // cell), which is most of what a full screen costs.
    if (d.ch >= 32 && d.ch < 127 && d.mark == 0) {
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
    for (int r = 1; r <= pc::kScreenRows; ++r) {
        for (int c = 1; c <= pc::kScreenCols; ++c) {
            pc::Cell d = shownCell(s, r, c);
            pc::Cell& old = shown[(r - 1) * pc::kScreenCols + (c - 1)];
            if (shownValid && old == d) continue;
            old = d;
            // A wide character's second half changed alone: its first cell
            // draws both.
            if (d.ch == pc::kWideRest && c > 1) drawCell(r, c - 1, pc::shownCell(s, r, c - 1));
            drawCell(r, c, d);
            changed = true;
        }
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
        std::vector<pc::InputEvent> events;
        decodeBytes(decoder, std::string_view(buf, static_cast<size_t>(got)), now, events);
        for (pc::InputEvent& e : events) {
            if (e.kind == pc::InputEvent::Mouse) e.mouse.row += rowOffset; // the cell as shown
            if (e.kind != pc::InputEvent::Key || e.pasted) {
                backlog.push_back(e);
            } else if (e.key == kCtrlC) {
                raise(SIGINT); // ends here, as the driver's interrupt did
            } else if (e.key == kCtrlZ) {
                // Stopped here (unless stops are ignored); onStop asks for the repaint.
                raise(SIGTSTP);
            } else {
                backlog.push_back(e);
            }
        }
    }
}

TerminalBackend::Wakes TerminalBackend::takeWakes() {
    char buf[64];
    Wakes w;
    ssize_t n;
    while (g_restore.wakeRead >= 0 && (n = read(g_restore.wakeRead, buf, sizeof buf)) > 0) {
        w.resized = w.resized || std::memchr(buf, 'w', static_cast<size_t>(n));
        w.continued = w.continued || std::memchr(buf, 'c', static_cast<size_t>(n));
    }
    return w;
}

void TerminalBackend::deliver(std::vector<pc::InputEvent>& out) {
    if (tooSmall && curses) {
        deliverTooSmall(out);
        return;
    }
    out.insert(out.end(), backlog.begin(), backlog.end());
    backlog.clear();
}

void TerminalBackend::collect(std::chrono::milliseconds timeout, std::vector<pc::InputEvent>& out) {
    if (finished) return;
    auto start = InputClock::now();
    for (;;) {
        auto now = InputClock::now();
        if (!readInput(now)) {
            // The terminal hung up without a SIGHUP: end the same way.
            raise(SIGHUP);
            return;
        }
        Wakes w = takeWakes();
        if (w.continued && curses && !inProgram) {
            // Whatever happened to the terminal while stopped: curses mode
            // taken back from scratch, mouse included, and all repainted.
            cursesOff();
            cursesBackOn();
            present(pc::screen());
        }
        if (w.resized && curses && !inProgram) {
            if (tooSmall) deliverTooSmall(out); // what came until now was typed there
            if (finished) return;
            checkSize();
            present(pc::screen());
            pc::InputEvent e;
            e.kind = pc::InputEvent::Resize;
            out.push_back(e);
        }
        std::vector<pc::InputEvent> late;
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

// Nothing typed on the too-small screen reaches the program, now or once the
// terminal is big enough; Escape ends it there and then.
void TerminalBackend::deliverTooSmall(std::vector<pc::InputEvent>& out) {
    const bool quit = std::any_of(backlog.begin(), backlog.end(), [](const pc::InputEvent& e) {
        return e.kind == pc::InputEvent::Key && e.key == pc::keys::Escape;
    });
    backlog.clear();
    if (quit) quitAtOnce(out);
}

// The terminal as the user had it, children ended first; the program is told
// to end with the one event it cannot ignore, so it ends as every status 0
// does, its workspace removed. Nothing of its screen is left behind.
void TerminalBackend::quitAtOnce(std::vector<pc::InputEvent>& out) {
    os::endChildren();
    finished = true;
    cursesOff();
    if (caps.xtermMeta) writeAll(kMetaEscOff);
    g_restore.armed = 0;
    std::fflush(nullptr);
    pc::InputEvent e;
    e.kind = pc::InputEvent::Quit;
    out.push_back(e);
}

// --- Line output ------------------------------------------------------------

struct LineBackend final : pc::Backend {
    void present(const pc::TextScreen&) override {}
    void lineText(std::string_view cp437) override {
        std::string out;
        for (char ch : cp437) {
            if (ch == '\n' || ch == '\r' || ch == '\b' || ch == '\t')
                out += ch;
            else if (ch != '\a')
                out += pc::cp437ToUtf8(std::string_view(&ch, 1));
        }
        writeAll(out);
    }
    void collect(std::chrono::milliseconds timeout, std::vector<pc::InputEvent>&) override {
        // Nothing ever comes: a pause runs its full time.
        if (timeout.count() > 0) poll(nullptr, 0, static_cast<int>(timeout.count()));
    }
    bool hasMouse() override { return false; }
    void bell() override {}
    int charWidth(char32_t cp) override { return displayWidth(cp); }
    void leaveForProgram() override {}
    void returnFromProgram() override {}
    void sendClipboard(std::string_view) override {}
    void finish(const pc::TextScreen& s) override {
        if (s.fullScreen) writeAll(pc::lastWordsText(s, "\n"));
    }
};

} // namespace

std::unique_ptr<pc::Backend> makeTerminalBackend(std::string& problem) {
    problem = terminalProblem();
    if (!problem.empty()) return nullptr;
    CursesSetup setup;
    if (!loadCurses(setup)) {
        problem = undescribedTerminal();
        return nullptr;
    }
    TerminalCaps caps = readTerminalCaps();
    problem = caps.problem;
    if (!problem.empty()) {
        delscreen(setup.scr);
        return nullptr;
    }
    return std::make_unique<TerminalBackend>(std::move(caps), setup);
}

std::unique_ptr<pc::Backend> makeLineBackend() {
    return std::make_unique<LineBackend>();
}

} // namespace mql::term
