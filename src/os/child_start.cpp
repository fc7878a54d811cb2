// The one start: a run's description turned into its descriptors and the
// child made and set up as a fresh program.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "os/child_start.hpp"
#include "os/children.hpp"
#include "os/files.hpp"
#include "os/paths.hpp"
#include "os/process_detail.hpp"
#include "os/program_lookup.hpp"

namespace mql::os::detail {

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

// Standard streams in place, every other descriptor closed, signals as a
// fresh program has them, the file-size bound set; a script without "#!" is
// handed to /bin/sh. A vfork, like the system's spawn: memory is shared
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
        // A parent that died before the signal was asked for has been
        // replaced already: the child then ends by itself.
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
            if (fds[i] < 0) continue;
            if (fds[i] == i)
                fcntl(i, F_SETFD, 0);
            else if (dup2(fds[i], i) < 0)
                failed = errno;
        }
        if (failed == 0 && c.fileSizeLimit > 0) {
            const rlimit lim{static_cast<rlim_t>(c.fileSizeLimit),
                             static_cast<rlim_t>(c.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) failed = errno;
        }
        if (failed == 0) {
            // Whatever the parent opened without O_CLOEXEC (curses, test harnesses).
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

} // namespace mql::os::detail

namespace mql::os {

using namespace detail;

namespace {

// Our end of a pipe: read-only, so nothing else to keep.
void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, O_RDONLY | O_NONBLOCK);
}

// Standard input as the description gives it; -1 and `failed` named when it
// cannot be had.
int inputOf(const RunDescription& d, std::string& failed) {
    if (!d.input) {
        // Nothing given: the terminal's own on it, empty input off it.
        if (d.onTerminal && d.redirect.in.empty() && d.redirect.inHandle < 0) return -1;
        const int fd = openRunInput(d.redirect);
        if (fd < 0) failed = d.redirect.in.empty() ? std::string("standard input") : d.redirect.in;
        return fd;
    }
    int in[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0) {
        failed = "pipe";
        return -1;
    }
    // The pipe is empty and holds at least the limit: the write never waits.
    std::string_view bytes = std::string_view(*d.input).substr(0, kFedInputLimit);
    fcntl(in[1], F_SETFL, O_WRONLY | O_NONBLOCK);
    while (!bytes.empty()) {
        ssize_t n = write(in[1], bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    closeIf(in[1]);
    return in[0];
}

} // namespace

BackgroundRun startRun(const RunDescription& d) {
    BackgroundRun run;
    run.outputLimit = d.outputLimit;
    run.ownGroup = d.ownGroup;
    run.fileLimited = d.fileSizeLimit > 0;
    auto program = findProgram(d.program);
    if (!program) {
        run.result = notFound(d.program, d.redirect);
        run.errors = kBadCommand;
        run.state = BackgroundRun::State::Done;
        return run;
    }
    run.program = *program;
    std::string failed;
    int in = inputOf(d, failed), out = -1, errPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    auto fail = [&](ProgramRun::Outcome outcome, const std::string& line) {
        for (int* fd : {&in, &out, &errPipe[0], &errPipe[1], &outPipe[0], &outPipe[1]})
            closeIf(*fd);
        run.result.outcome = outcome;
        run.result.firstErrorLine = line;
        run.state = BackgroundRun::State::Done;
        return run;
    };
    auto failWith = [&](const std::string& what) {
        return fail(ProgramRun::StartFailed, what + ": " + std::strerror(errno));
    };
    if (!failed.empty()) return failWith(failed);
    if (!d.redirect.out.empty()) {
        out = openOutput(d.redirect);
        if (out < 0) return failWith(d.redirect.out);
    } else if (!d.onTerminal) {
        if (pipe2(outPipe, O_CLOEXEC) != 0) return failWith("pipe");
        out = outPipe[1];
        outPipe[1] = -1;
    }
    if (!d.onTerminal) {
        if (pipe2(errPipe, O_CLOEXEC) != 0) return failWith("pipe");
        setNonBlocking(errPipe[0]);
        if (outPipe[0] >= 0) setNonBlocking(outPipe[0]);
    }
    ChildSetup c;
    c.in = in;
    c.out = out;
    c.err = errPipe[1];
    c.fileSizeLimit = d.fileSizeLimit;
    c.endWithParent = d.endWithParent;
    c.ownGroup = d.ownGroup;
    run.errFd = errPipe[0];
    run.outFd = outPipe[0];
    if (d.aside && startAside(run, *program, d.args, c)) return run;
    Argv a(*program, d.args);
    c.path = program->c_str();
    c.argv = a.argv.data();
    c.shellArgv = a.shellArgv.data();
    pid_t pid = -1;
    if (int e = spawnChild(c, pid)) {
        run.errFd = run.outFd = -1;
        errno = e;
        if (e == EAGAIN || e == ENOMEM) return failWith("fork");
        return fail(ProgramRun::ExecFailed, cannotStart(*program, e));
    }
    closeIf(in);
    closeIf(out);
    closeIf(errPipe[1]);
    run.pid = pid;
    // Readable when the child ends, whoever else holds its standard error.
    // (made close-on-exec by the system)
    run.pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return run;
}

} // namespace mql::os
