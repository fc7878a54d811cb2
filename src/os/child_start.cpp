// The one way a child is made: redirections opened, the child set up as a
// fresh program, its exec failure reported back.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "os/children.hpp"
#include "os/files.hpp"
#include "os/process_detail.hpp"

namespace mql::platform::detail {

namespace {

void closeRange(int lo, int hi) {
    if (close_range(static_cast<unsigned>(lo), static_cast<unsigned>(hi), 0) == 0) return;
    for (int fd = lo; fd <= hi && fd < 4096; ++fd)
        close(fd);
}

} // namespace

// Never blocks on a FIFO or a device at the name.
int openOutput(const Redirections& r) {
    return isNulDevice(r.out) ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                              : openForWriting(r.out, r.append);
}

int openNull(int flags) {
    return open("/dev/null", flags | O_CLOEXEC);
}

// A missing input file: the program reads nothing.
int openInput(const std::string& in) {
    int fd = isNulDevice(in) ? -1 : open(pathForReading(in).c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? fd : openNull(O_RDONLY);
}

int openRunInput(const Redirections& r) {
    if (r.inHandle < 0) return r.in.empty() ? openNull(O_RDONLY) : openInput(r.in);
    // The same file opened afresh: its own position, whatever its name is now.
    const std::string self = "/proc/self/fd/" + std::to_string(r.inHandle);
    int fd = open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    fd = fcntl(r.inHandle, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && lseek(fd, 0, SEEK_SET) != 0) closeIf(fd);
    return fd;
}

void closeIf(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A file the system will not run but a shell would: a script without "#!".
// A binary (ELF, or a NUL in the first line) is never handed to the shell,
// as the shells themselves refuse "cannot execute binary file".
bool runsWithShell(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char head[128];
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n <= 0) return true; // an empty file is an empty script
    std::string_view h(head, static_cast<size_t>(n));
    if (h.substr(0, 4) == "\x7f"
                          "ELF")
        return false;
    return h.substr(0, h.find('\n')).find('\0') == std::string_view::npos;
}

// A parent that died before the signal was asked for has been replaced
// already: the child then ends by itself.
void endWithParent(const ChildSetup& c) {
    if (!c.endWithParent) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != c.parent) _exit(127);
}

[[noreturn]] void execChild(const ChildSetup& c) {
    endWithParent(c);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int fds[3] = {c.in, c.out, c.err};
    for (int i = 0; i < 3; ++i) {
        if (fds[i] < 0) continue;
        if (fds[i] == i)
            fcntl(i, F_SETFD, 0);
        else if (dup2(fds[i], i) < 0)
            break;
    }
    // Whatever the parent opened without O_CLOEXEC (curses, test harnesses).
    if (c.report > 3) closeRange(3, c.report - 1);
    closeRange(std::max(c.report, 2) + 1, 65535);
    if (c.outputBytes > 0) {
        rlimit lim{static_cast<rlim_t>(c.outputBytes), static_cast<rlim_t>(c.outputBytes)};
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    execv(c.path, c.argv);
    int e = errno;
    if (e == ENOEXEC && c.shellArgv) {
        execv("/bin/sh", c.shellArgv);
        e = errno;
    }
    ssize_t ignored = write(c.report, &e, sizeof e);
    (void)ignored;
    _exit(127);
}

int statusOf(int w) {
    if (WIFEXITED(w)) return WEXITSTATUS(w);
    if (WIFSIGNALED(w)) return 128 + WTERMSIG(w);
    return 0;
}

int waitChild(pid_t pid) {
    int w = 0;
    while (waitpid(pid, &w, 0) < 0)
        if (errno != EINTR) return 0;
    return statusOf(w);
}

// The errno of a failed exec, which the child writes to its report pipe
// before it exits; 0 when the program ran.
int execErrorFrom(int reportFd) {
    int e = 0;
    ssize_t got;
    while ((got = read(reportFd, &e, sizeof e)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof e) ? e : 0;
}

std::string cannotStart(const std::string& program, int e) {
    return "Cannot start " + program + ": " + std::strerror(e);
}

// COMMAND.COM opens the redirections before it looks for the program.
ProgramRun notFound(std::string_view word, const Redirections& redirect) {
    if (!redirect.out.empty()) {
        int fd = openOutput(redirect);
        closeIf(fd);
    }
    ProgramRun run;
    run.outcome = ProgramRun::NotFound;
    run.firstErrorLine = "Cannot start " + std::string(word) + ": not found";
    return run;
}

std::string firstLineOf(std::string_view text) {
    std::string line;
    for (char c : text) {
        if (c == '\n') break;
        if (c != '\r') line += c;
    }
    return line;
}

// The child of an off-screen run without bounds to set: standard streams in
// place, every other descriptor closed, signals as a fresh program has them,
// ended with this process. A script without "#!" is handed to /bin/sh.
// Answers 0 or the error. A vfork, like the system's spawn: memory is shared
// until the exec, which matters when the preview starts a thousand; the
// child only makes system calls and reports a failed exec through memory.
int spawnChild(const ChildSetup& c, pid_t& pid) {
    sigset_t all, none, old;
    sigfillset(&all);
    sigemptyset(&none);
    // Signals held until the child is on the list of those a fatal signal ends;
    // this thread's mask only, as spawner threads call it too. The child
    // starts with them held and its handlers still ours until it resets them.
    pthread_sigmask(SIG_BLOCK, &all, &old);
    volatile int childError = 0;
    const pid_t parent = getpid();
    pid = vfork();
    if (pid == 0) {
        if (c.endWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
        }
        if (c.ownGroup) setpgid(0, 0);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            sigaction(sig, &dfl, nullptr);
        const int fds[3] = {c.in, c.out, c.err};
        int failed = 0;
        for (int i = 0; i < 3 && failed == 0; ++i) {
            if (fds[i] == i)
                fcntl(i, F_SETFD, 0);
            else if (dup2(fds[i], i) < 0)
                failed = errno;
        }
        if (failed == 0) {
            closeRange(3, 65535);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execv(c.path, c.argv);
            failed = errno;
            if (failed == ENOEXEC && c.shellArgv && runsWithShell(c.path)) {
                execv("/bin/sh", c.shellArgv);
                failed = errno;
            }
        }
        childError = failed;
        _exit(127);
    }
    int e = pid < 0 ? errno : childError;
    if (pid > 0 && e != 0) {
        // Not the program: waited for here, as the system's spawn does.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
    if (pid > 0) trackChild(pid);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return e;
}

} // namespace mql::platform::detail
