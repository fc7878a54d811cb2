#include "term/endings.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "os/children.hpp"

namespace mql::term {

Restore g_restore;

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};
std::terminate_handler g_previousTerminate = nullptr;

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

} // namespace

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

} // namespace mql::term
