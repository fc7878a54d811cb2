/*
 * Finds an outside program, forks, and hands the child its descriptors before exec, then turns the
 * wait result into a ProgramRun. Redirected output decides the course: with it, the child runs
 * off-screen and its standard error comes back through a pipe to the emulated screen; without it,
 * the backend gives up the terminal until the child has ended. A second pipe, closed by a
 * successful exec, tells the parent whether the program really started. The parent must therefore
 * close its own write ends before it reads either pipe.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/backend.hpp"
#include "platform/children.hpp"
#include "platform/files.hpp"
#include "platform/screen.hpp"

namespace mql::platform {

namespace {

// A directory can pass the X_OK test as well, so the file type is checked too.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The word itself, and without a DOS program extension when it has one.
std::vector<std::string> programNames(const std::string& word) {
    std::vector<std::string> names{word};
    size_t dot = word.rfind('.');
    size_t slash = word.rfind('/');
    // The dot must lie in the last component and not begin it. "bin/EDIT.EXE" has its slash at 3
    // and its dot at 8, so "bin/EDIT" is added; in "a.b/prog" the dot at 1 comes before the slash
    // at 3 and the word stays alone.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        std::string ext = word.substr(dot);
        for (auto& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".exe" || ext == ".com" || ext == ".bat") names.push_back(word.substr(0, dot));
    }
    return names;
}

// The word as typed is tried before the shortened name, but only within this one directory: a
// shortened match here beats an exact one further along PATH. An empty `dir` means the names are
// paths already.
std::optional<std::string> findIn(const std::string& dir, const std::vector<std::string>& names) {
    for (const auto& n : names) {
        auto p = findPath(dir.empty() ? n : dir + "/" + n);
        if (p && isExecutableFile(*p)) return p;
    }
    return std::nullopt;
}

// Never blocks on a FIFO or a device at the name.
int openOutput(const Redirections& r) {
    return isNulDevice(r.out) ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                              : openForWriting(r.out, r.append);
}

std::string inputPath(const std::string& in) {
    return isNulDevice(in) ? std::string("/dev/null") : pathForReading(in);
}

int openNull(int flags) {
    return open("/dev/null", flags | O_CLOEXEC);
}

// Setting the descriptor to -1 makes a second call harmless; `fail` relies on this after
// runProgram has closed some of them itself.
void closeIf(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void closeRange(int lo, int hi) {
    if (close_range(static_cast<unsigned>(lo), static_cast<unsigned>(hi), 0) == 0) return;
    for (int fd = lo; fd <= hi && fd < 4096; ++fd)
        close(fd);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const char* path, char* const* argv, int in, int out, int err,
                            int report) {
    // Exec resets caught signals but keeps ignored ones, and runProgram ignores SIGINT and SIGQUIT
    // just before an on-screen fork. Without this loop the program could not be interrupted.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int fds[3] = {in, out, err};
    for (int i = 0; i < 3; ++i) {
        if (fds[i] < 0) continue;
        // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
        // cleared by hand. A real dup2 yields a copy without the flag.
        if (fds[i] == i)
            fcntl(i, F_SETFD, 0);
        else if (dup2(fds[i], i) < 0)
            break;
    }
    // Whatever the parent opened without O_CLOEXEC (curses, test harnesses).
    if (report > 3) closeRange(3, report - 1);
    // The report descriptor is left open by both calls; its own O_CLOEXEC closes it when exec
    // succeeds.
    closeRange(std::max(report, 2) + 1, 65535);
    execv(path, argv);
    // Saved first, since write may change errno.
    int e = errno;
    ssize_t ignored = write(report, &e, sizeof e);
    (void)ignored;
    // _exit skips the atexit handlers inherited from the parent, which would otherwise reset the
    // terminal from the child.
    _exit(127);
}

// A program killed by SIGTERM (15) gives 143.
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

// Collects across chunks, so a line split between two reads stays whole: "Err" then "or 5\r\nmore"
// leaves "Error 5". The screen gets every byte, while later lines are left out of `firstLine`.
struct ErrorCopy {
    std::string firstLine;
    bool lineDone = false;
    void add(const char* bytes, size_t n) {
        std::string_view chunk(bytes, n);
        teletype(chunk);
        for (char c : chunk) {
            if (lineDone) break;
            if (c == '\n')
                lineDone = true;
            else if (c != '\r')
                firstLine += c;
        }
    }
};

// Standard error is read while the child runs, so a chatty child never
// blocks on a full pipe. The child's end is open in any grandchild too, so
// the wait ends with the child, not with the pipe.
int drainAndWait(pid_t pid, int errFd, ErrorCopy& copy) {
    char buf[4096];
    for (;;) {
        pollfd p{errFd, POLLIN, 0};
        // The 200 ms limit gives the loop a chance to look at the child when the pipe is silent
        // but still held open elsewhere.
        int r = poll(&p, 1, 200);
        if (r < 0 && errno != EINTR) break;
        if (r > 0) {
            ssize_t n = read(errFd, buf, sizeof buf);
            if (n > 0) {
                copy.add(buf, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || errno != EINTR) break;
            continue;
        }
        int w = 0;
        pid_t done = waitpid(pid, &w, WNOHANG);
        if (done == pid) {
            int flags = fcntl(errFd, F_GETFL);
            // The child has ended, so all it wrote is already in the pipe. Non-blocking reads take
            // that remainder and stop; a blocking read could hang on a grandchild that holds the
            // write end.
            fcntl(errFd, F_SETFL, flags | O_NONBLOCK);
            ssize_t n;
            while ((n = read(errFd, buf, sizeof buf)) > 0)
                copy.add(buf, static_cast<size_t>(n));
            return statusOf(w);
        }
        if (done < 0 && errno != EINTR) return 0;
    }
    return waitChild(pid);
}

} // namespace

std::optional<std::string> findProgram(std::string_view word) {
    std::string w = toPosixSeparators(word);
    if (w.empty()) return std::nullopt;
    auto names = programNames(w);
    if (w.find('/') != std::string::npos) return findIn("", names);
    if (auto p = findIn(".", names)) return p;
    std::string path = environment("PATH");
    size_t start = 0;
    // `<=` lets a trailing colon count as an empty entry, which means the current directory: for
    // "/bin:" the second round starts at 5, the length, and searches ".".
    while (start <= path.size()) {
        size_t colon = path.find(':', start);
        if (colon == std::string::npos) colon = path.size();
        std::string dir = path.substr(start, colon - start);
        if (auto p = findIn(dir.empty() ? "." : dir, names)) return p;
        start = colon + 1;
    }
    return std::nullopt;
}

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" yields an empty argument. Quotes may also sit
            // inside a word: a"b c"d becomes ab cd. An unclosed quote runs to the end of the text.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

ProgramRun runProgram(std::string_view word, const std::vector<std::string>& args,
                      const Redirections& redirect) {
    ProgramRun run;
    const bool offScreen = !redirect.out.empty();
    auto program = findProgram(word);
    if (!program) {
        // COMMAND.COM opens the redirections before it looks for the program.
        if (offScreen) {
            int fd = openOutput(redirect);
            closeIf(fd);
        }
        teletype("Bad command or file name\r\n");
        run.outcome = ProgramRun::NotFound;
        return run;
    }

    int in = -1, out = -1, errPipe[2] = {-1, -1}, report[2] = {-1, -1};
    int& errRead = errPipe[0];
    int& errWrite = errPipe[1];
    auto fail = [&](const char* what) {
        run.outcome = ProgramRun::StartFailed;
        // The message is made before the closes below, which may change errno.
        run.firstErrorLine = std::string(what) + ": " + std::strerror(errno);
        closeIf(in);
        closeIf(out);
        closeIf(errRead);
        closeIf(errWrite);
        closeIf(report[0]);
        closeIf(report[1]);
        return run;
    };
    if (!redirect.in.empty()) {
        in = open(inputPath(redirect.in).c_str(), O_RDONLY | O_CLOEXEC);
        // A missing input file: the program reads nothing.
        if (in < 0) in = openNull(O_RDONLY);
    } else if (offScreen) {
        in = openNull(O_RDONLY);
    }
    if (offScreen) {
        out = openOutput(redirect);
        if (out < 0) return fail(redirect.out.c_str());
        if (pipe2(errPipe, O_CLOEXEC) != 0) return fail("pipe");
    }
    if (pipe2(report, O_CLOEXEC) != 0) return fail("pipe");

    // The strings must all be in place before `argv` takes pointers into them, as growing this
    // vector could move their text. Building it before the fork also spares the child any
    // allocation.
    std::vector<std::string> argStore{*program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A program on the real terminal owns Ctrl+C while it runs, as with system().
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    // The user's terminal modes come back before the fork, so the program starts with them.
    // Ignoring the signals keeps Ctrl+C from ending this process along with the program.
    if (!offScreen) {
        backend().leaveForProgram();
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &oldInt);
        sigaction(SIGQUIT, &ignore, &oldQuit);
    }
    pid_t pid = forkTracked();
    if (pid == 0) execChild(program->c_str(), argv.data(), in, out, errWrite, report[1]);
    int forkErrno = errno;
    closeIf(in);
    closeIf(out);
    closeIf(errWrite);
    closeIf(report[1]);

    if (pid > 0) {
        int execErrno = 0;
        ssize_t got;
        // Blocks until exec settles: end of file (0 bytes) means the program started, a whole int
        // is the errno of a failed exec.
        while ((got = read(report[0], &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
        }
        ErrorCopy copy;
        if (offScreen)
            run.status = drainAndWait(pid, errRead, copy);
        else
            run.status = waitChild(pid);
        untrackChild(pid);
        run.firstErrorLine = copy.firstLine;
        if (got == static_cast<ssize_t>(sizeof execErrno)) {
            errno = execErrno;
            run.outcome = ProgramRun::StartFailed;
            run.firstErrorLine = *program + ": " + std::strerror(execErrno);
        }
    }
    // Reached after a failed fork as well, so the handlers and the screen come back in either
    // case.
    if (!offScreen) {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        backend().returnFromProgram();
    }
    closeIf(errRead);
    closeIf(report[0]);
    if (pid < 0) {
        // The closes and the screen's return may have changed errno since the fork.
        errno = forkErrno;
        return fail("fork");
    }
    return run;
}

} // namespace mql::platform
