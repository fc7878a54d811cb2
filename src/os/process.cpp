#include "os/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "os/children.hpp"
#include "os/files.hpp"
#include "pc/backend.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql::platform {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The word itself, and without a DOS program extension when it has one.
std::vector<std::string> programNames(const std::string& word) {
    std::vector<std::string> names{word};
    size_t dot = word.rfind('.');
    size_t slash = word.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        std::string ext = word.substr(dot);
        for (auto& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".exe" || ext == ".com" || ext == ".bat") names.push_back(word.substr(0, dot));
    }
    return names;
}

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

int openNull(int flags) {
    return open("/dev/null", flags | O_CLOEXEC);
}

// A missing input file: the program reads nothing.
int openInput(const std::string& in) {
    int fd = isNulDevice(in) ? -1 : open(pathForReading(in).c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? fd : openNull(O_RDONLY);
}

void closeIf(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void closeRange(int lo, int hi) {
    if (close_range(static_cast<unsigned>(lo), static_cast<unsigned>(hi), 0) == 0) return;
    for (int fd = lo; fd <= hi && fd < 4096; ++fd)
        close(fd);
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

struct ChildSetup {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* shellArgv = nullptr; // "/bin/sh path args...", tried on ENOEXEC
    int in = -1, out = -1, err = -1, report = -1;
    std::uint64_t outputBytes = 0;
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const ChildSetup& c) {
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

constexpr std::string_view kBadCommand = "Bad command or file name\r\n";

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

// The argument vectors, built before the fork: the child may not allocate.
struct Argv {
    std::vector<std::string> store;
    std::vector<char*> argv, shellArgv;
    Argv(const std::string& program, const std::vector<std::string>& args) {
        store.push_back(program);
        store.insert(store.end(), args.begin(), args.end());
        store.push_back("sh");
        for (size_t i = 0; i + 1 < store.size(); ++i)
            argv.push_back(store[i].data());
        argv.push_back(nullptr);
        shellArgv.push_back(store.back().data());
        for (size_t i = 0; i + 1 < store.size(); ++i)
            shellArgv.push_back(store[i].data());
        shellArgv.push_back(nullptr);
    }
};

// Our end of a pipe: read-only, so nothing else to keep.
void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, O_RDONLY | O_NONBLOCK);
}

// Reads what the pipe holds now into `into`, up to `limit` bytes held; false
// at its end. A program that writes without end cannot keep the loop here.
bool drainPipe(int fd, std::string& into, std::size_t limit = SIZE_MAX) {
    char buf[16384];
    while (into.size() < limit) {
        ssize_t n = read(fd, buf, std::min(sizeof buf, limit - into.size()));
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;
    }
    return true;
}

// Standard error is shown on the screen: what fits there is plenty.
constexpr std::size_t kErrorsKept = 64 * 1024;

bool drainErrors(BackgroundRun& run) {
    std::string more;
    bool open = drainPipe(run.errFd, more, 65536);
    if (run.errors.size() < kErrorsKept)
        run.errors += more.substr(0, kErrorsKept - run.errors.size());
    return open;
}

// The run has been reaped: what became of it.
void finishRun(BackgroundRun& run, int w) {
    closeIf(run.pidFd);
    if (run.errFd >= 0) {
        drainErrors(run);
        closeIf(run.errFd);
    }
    if (run.outFd >= 0) {
        drainPipe(run.outFd, run.output);
        closeIf(run.outFd);
    }
    run.result.status = statusOf(w);
    run.result.firstErrorLine = firstLineOf(run.errors);
    int execErrno = run.reportFd >= 0 ? execErrorFrom(run.reportFd) : 0;
    closeIf(run.reportFd);
    if (execErrno != 0) {
        run.result.outcome = ProgramRun::ExecFailed;
        run.result.firstErrorLine = cannotStart(run.program, execErrno);
    }
    run.done = true;
    run.pid = -1;
}

bool reapIfDone(BackgroundRun& run, bool block) {
    if (run.done || run.pid <= 0) return run.done;
    int w = 0;
    pid_t r;
    while ((r = waitpid(run.pid, &w, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return false;
    untrackChild(run.pid);
    finishRun(run, r == run.pid ? w : 0);
    return true;
}

struct Opened {
    int in = -1, out = -1;
    std::string failed; // the redirection that could not be opened
};

Opened openRedirections(const Redirections& redirect) {
    Opened o;
    o.in = redirect.in.empty() ? openNull(O_RDONLY) : openInput(redirect.in);
    if (redirect.out.empty()) return o; // kept in memory by the caller
    o.out = openOutput(redirect);
    if (o.out < 0) o.failed = redirect.out;
    return o;
}

// The child of an off-screen run without bounds to set: standard streams in
// place, every other descriptor closed, signals as a fresh program has them.
// A script without "#!" is handed to /bin/sh. Answers 0 or the error.
int spawnChild(const ChildSetup& c, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, c.in, 0);
    posix_spawn_file_actions_adddup2(&actions, c.out, 1);
    posix_spawn_file_actions_adddup2(&actions, c.err, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Signals held until the child is on the list of those a fatal signal ends.
    sigset_t old;
    sigprocmask(SIG_BLOCK, &all, &old);
    int e = posix_spawn(&pid, c.path, &actions, &attr, c.argv, environ);
    if (e == ENOEXEC && runsWithShell(c.path))
        e = posix_spawn(&pid, "/bin/sh", &actions, &attr, c.shellArgv, environ);
    if (e == 0) trackChild(pid);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return e;
}

// Starting a program waits while the new process loads it (a fifth of a
// millisecond here); with a thousand to start, a few threads of the
// platform's own do that waiting side by side. They only call the spawn.
} // namespace

struct SpawnJob {
    std::string path;
    Argv argv;
    ChildSetup setup;
    int in = -1, out = -1, err = -1; // the child's ends, closed once it is made
    std::atomic<bool> finished{false};
    pid_t pid = -1;
    int error = 0;
    SpawnJob(const std::string& program, const std::vector<std::string>& args)
        : path(program), argv(program, args) {}
};

namespace {

struct Spawner {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<SpawnJob>> queue;
    int done[2] = {-1, -1}; // a byte per job made, for poll
};

void spawnWorker(Spawner* sp) {
    for (;;) {
        std::shared_ptr<SpawnJob> job;
        {
            std::unique_lock<std::mutex> hold(sp->lock);
            sp->wake.wait(hold, [&] { return !sp->queue.empty(); });
            job = std::move(sp->queue.front());
            sp->queue.pop_front();
        }
        job->error = spawnChild(job->setup, job->pid);
        job->finished.store(true, std::memory_order_release);
        char byte = 1;
        ssize_t ignored = write(sp->done[1], &byte, 1);
        (void)ignored;
    }
}

// Made on first use and kept for the run; its threads never take a signal.
Spawner* spawner() {
    static Spawner* sp = [] {
        auto* made = new Spawner;
        if (pipe2(made->done, O_CLOEXEC | O_NONBLOCK) != 0) return made;
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
        const int threads = std::clamp(processorCount() / 4, 1, 4);
        for (int i = 0; i < threads; ++i)
            std::thread(spawnWorker, made).detach();
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return made;
    }();
    return sp->done[0] >= 0 ? sp : nullptr;
}

// A run whose child a spawner thread has made: it takes over from here.
void takeStarted(BackgroundRun& run) {
    if (!run.starting || !run.starting->finished.load(std::memory_order_acquire)) return;
    std::shared_ptr<SpawnJob> job = std::move(run.starting);
    closeIf(job->in);
    closeIf(job->out);
    closeIf(job->err);
    if (job->error != 0) {
        closeIf(run.errFd);
        closeIf(run.outFd);
        run.result.outcome = ProgramRun::ExecFailed;
        run.result.firstErrorLine = cannotStart(run.program, job->error);
        run.done = true;
        return;
    }
    run.pid = job->pid;
    run.pidFd = static_cast<int>(syscall(SYS_pidfd_open, run.pid, 0));
}

void drainSpawnerPipe() {
    char buf[256];
    if (Spawner* sp = spawner())
        while (read(sp->done[0], buf, sizeof buf) > 0) {
        }
}

// Starts the child of an off-screen run: handed to a spawner thread, or
// spawned or forked here. The run is done at once when that fails.
BackgroundRun startOffScreen(const std::string& program, const std::vector<std::string>& args,
                             const Redirections& redirect, const RunLimits& limits,
                             bool handedOver = false) {
    BackgroundRun run;
    run.program = program;
    Opened o = openRedirections(redirect);
    int errPipe[2] = {-1, -1}, report[2] = {-1, -1}, outPipe[2] = {-1, -1};
    auto closeAll = [&] {
        closeIf(o.in);
        closeIf(o.out);
        for (int* fd : {&errPipe[0], &errPipe[1], &report[0], &report[1], &outPipe[0]})
            closeIf(*fd);
    };
    auto fail = [&](const std::string& what) {
        run.result.outcome = ProgramRun::StartFailed;
        run.result.firstErrorLine = what + ": " + std::strerror(errno);
        run.done = true;
        closeAll();
        return run;
    };
    if (!o.failed.empty()) return fail(o.failed);
    if (pipe2(errPipe, O_CLOEXEC) != 0) return fail("pipe");
    if (redirect.out.empty()) {
        if (pipe2(outPipe, O_CLOEXEC) != 0) return fail("pipe");
        o.out = outPipe[1];
    }
    setNonBlocking(errPipe[0]);
    if (outPipe[0] >= 0) setNonBlocking(outPipe[0]);
    if (handedOver && limits.outputBytes == 0) {
        if (Spawner* sp = spawner()) {
            auto job = std::make_shared<SpawnJob>(program, args);
            job->setup.path = job->path.c_str();
            job->setup.argv = job->argv.argv.data();
            job->setup.shellArgv = job->argv.shellArgv.data();
            job->setup.in = job->in = o.in;
            job->setup.out = job->out = o.out;
            job->setup.err = job->err = errPipe[1];
            run.errFd = errPipe[0];
            run.outFd = outPipe[0];
            run.starting = job;
            {
                std::lock_guard<std::mutex> hold(sp->lock);
                sp->queue.push_back(std::move(job));
            }
            sp->wake.notify_one();
            return run;
        }
    }
    Argv a(program, args);
    ChildSetup c;
    c.path = program.c_str();
    c.argv = a.argv.data();
    c.shellArgv = a.shellArgv.data();
    c.in = o.in;
    c.out = o.out;
    c.err = errPipe[1];
    c.outputBytes = limits.outputBytes;
    pid_t pid = -1;
    if (limits.outputBytes == 0) {
        // The system's spawn shares memory until the exec: far cheaper than a
        // fork when the preview starts a thousand of them. Exec errors come
        // back from the call itself.
        if (int e = spawnChild(c, pid)) {
            errno = e;
            if (e == EAGAIN || e == ENOMEM) return fail("fork");
            closeAll();
            run.result.outcome = ProgramRun::ExecFailed;
            run.result.firstErrorLine = cannotStart(program, e);
            run.done = true;
            return run;
        }
    } else {
        if (!runsWithShell(program)) c.shellArgv = nullptr;
        if (pipe2(report, O_CLOEXEC) != 0) return fail("pipe");
        c.report = report[1];
        pid = forkTracked();
        if (pid == 0) execChild(c);
        if (pid < 0) return fail("fork");
    }
    closeIf(o.in);
    closeIf(o.out);
    closeIf(errPipe[1]);
    closeIf(report[1]);
    run.pid = pid;
    run.errFd = errPipe[0];
    run.outFd = outPipe[0];
    run.reportFd = report[0];
    // Readable when the child ends, whoever else holds its standard error.
    // (made close-on-exec by the system)
    run.pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return run;
}

// Lone Escapes come out of the key decoder only after its delay, so input is
// taken at least this often while programs keep ending.
constexpr auto kInputEvery = std::chrono::milliseconds(30);

void waitForRunsImpl(const std::vector<BackgroundRun*>& runs, std::chrono::milliseconds timeout,
                     bool watchInput) {
    std::vector<pollfd> fds;
    std::vector<BackgroundRun*> polled;
    bool unwatched = false, starting = false;
    for (auto* r : runs) {
        takeStarted(*r);
        if (r->done) continue;
        if (r->starting) starting = true;
        // Output past its bound waits in the pipe, and the program with it.
        const bool outFull = r->outputLimit > 0 && r->output.size() >= r->outputLimit;
        for (int fd : {r->errFd, outFull ? -1 : r->outFd})
            if (fd >= 0) {
                fds.push_back({fd, POLLIN, 0});
                polled.push_back(r);
            }
        if (r->pidFd >= 0) {
            fds.push_back({r->pidFd, POLLIN, 0});
            polled.push_back(r);
        } else if (!r->starting) {
            unwatched = true;
        }
    }
    // Without a descriptor for its end, a child is looked at every few ms.
    if (unwatched) timeout = std::min(timeout, std::chrono::milliseconds(5));
    if (starting && spawner()) fds.push_back({spawner()->done[0], POLLIN, 0});
    if (fds.empty() && !unwatched) return; // nothing left to wait for
    const int inputFd = watchInput ? backend().inputDescriptor() : -1;
    if (inputFd >= 0) fds.push_back({inputFd, POLLIN, 0});
    using clock = std::chrono::steady_clock;
    static clock::time_point lastInput;
    int n = poll(fds.data(), static_cast<nfds_t>(fds.size()), static_cast<int>(timeout.count()));
    for (size_t i = 0; n > 0 && i < polled.size(); ++i) {
        if (!fds[i].revents) continue;
        BackgroundRun& r = *polled[i];
        if (fds[i].fd == r.errFd && !drainErrors(r)) closeIf(r.errFd);
        if (fds[i].fd == r.outFd &&
            !drainPipe(r.outFd, r.output, r.outputLimit ? r.outputLimit : SIZE_MAX))
            closeIf(r.outFd);
    }
    // A run is looked at when its end was signalled, or always where that
    // cannot be (a child whose standard error a grandchild still holds).
    for (size_t i = 0; n > 0 && i < polled.size(); ++i)
        if (fds[i].revents && fds[i].fd == polled[i]->pidFd) reapIfDone(*polled[i], false);
    for (auto* r : runs)
        if (r->pidFd < 0 && !r->starting) reapIfDone(*r, false);
    if (starting) {
        drainSpawnerPipe();
        for (auto* r : runs)
            takeStarted(*r);
    }
    if (!watchInput) return;
    auto now = clock::now();
    bool inputReady = inputFd >= 0 && n > 0 && (fds.back().revents & (POLLIN | POLLHUP));
    if (n == 0 || inputReady || now - lastInput >= kInputEvery) {
        // Where nothing can be watched, input is looked for when the wait ran out.
        takeInput(std::chrono::milliseconds(n == 0 && inputFd < 0 ? 1 : 0));
        lastInput = now;
    }
}

void signalRun(const BackgroundRun& run, int sig) {
    if (!run.done && run.pid > 0) kill(run.pid, sig);
}

// An off-screen run waited for: its standard error onto the screen as it
// comes, the line about Escape after two seconds, the time bound.
ProgramRun waitOffScreen(BackgroundRun& run, std::string_view word, const RunLimits& limits) {
    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    const auto noticeAt = started + std::chrono::seconds(2);
    bool noticed = false, stopped = false;
    std::size_t mark = 0;
    size_t shown = 0;
    while (!run.done) {
        auto now = clock::now();
        if (!noticed && now >= noticeAt) {
            noticed = true;
            mark = keyMark();
            teletype(std::string(word) + " is still running - press Esc to stop it\r\n");
            showScreen();
        }
        if (limits.time.count() > 0 && now - started >= limits.time) {
            stopRun(run);
            stopped = true;
            break;
        }
        auto wait = std::chrono::milliseconds(250);
        if (!noticed)
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      noticeAt - now + std::chrono::milliseconds(1)));
        waitForRunsImpl({&run}, wait, noticed);
        if (run.errors.size() > shown) {
            teletype(std::string_view(run.errors).substr(shown));
            shown = run.errors.size();
            if (noticed) showScreen();
        }
        if (noticed && !run.done && takeEscapeAfter(mark)) {
            stopRun(run);
            stopped = true;
        }
    }
    if (run.errors.size() > shown) teletype(std::string_view(run.errors).substr(shown));
    if (stopped) {
        run.result.outcome = ProgramRun::Stopped;
        run.result.firstErrorLine = std::string(word) + " was stopped before it finished";
    }
    return run.result;
}

} // namespace

std::optional<std::string> findProgram(std::string_view word) {
    std::string w = toPosixSeparators(word);
    if (w.empty()) return std::nullopt;
    // Listing PATH's directories without regard to case costs far more than
    // the run itself, so an answer is kept for the same word, directory and
    // PATH while its file is still there.
    static std::unordered_map<std::string, std::string> found;
    std::string path = environment("PATH");
    std::string key = w + '\0' + path + '\0' + (w[0] == '/' ? "" : currentDirectory());
    if (auto hit = found.find(key); hit != found.end()) {
        if (isExecutableFile(hit->second)) return hit->second;
        found.erase(hit);
    }
    auto names = programNames(w);
    std::optional<std::string> p;
    if (w.find('/') != std::string::npos) {
        p = findIn("", names);
    } else {
        p = findIn(".", names);
        for (size_t start = 0; !p && start <= path.size();) {
            size_t colon = path.find(':', start);
            if (colon == std::string::npos) colon = path.size();
            std::string dir = path.substr(start, colon - start);
            p = findIn(dir.empty() ? "." : dir, names);
            start = colon + 1;
        }
    }
    if (p) found[key] = *p;
    return p;
}

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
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
                      const Redirections& redirect, const RunLimits& limits) {
    showScreen();
    ProgramRun run;
    const bool offScreen = !redirect.out.empty();
    auto program = findProgram(word);
    if (!program) {
        run = notFound(word, redirect);
        teletype(kBadCommand);
        return run;
    }
    if (offScreen) {
        BackgroundRun bg = startOffScreen(*program, args, redirect, limits);
        if (bg.done) return bg.result;
        return waitOffScreen(bg, word, limits);
    }

    int in = -1, report[2] = {-1, -1};
    if (!redirect.in.empty()) in = openInput(redirect.in);
    if (pipe2(report, O_CLOEXEC) != 0) {
        run.outcome = ProgramRun::StartFailed;
        run.firstErrorLine = std::string("pipe: ") + std::strerror(errno);
        closeIf(in);
        return run;
    }
    Argv a(*program, args);
    ChildSetup c;
    c.path = program->c_str();
    c.argv = a.argv.data();
    c.shellArgv = runsWithShell(*program) ? a.shellArgv.data() : nullptr;
    c.in = in;
    c.report = report[1];

    // A program on the real terminal owns Ctrl+C while it runs, as with system().
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    backend().leaveForProgram();
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t pid = forkTracked();
    if (pid == 0) execChild(c);
    int forkErrno = errno;
    closeIf(in);
    closeIf(report[1]);
    if (pid > 0) {
        run.status = waitChild(pid);
        untrackChild(pid);
        if (int execErrno = execErrorFrom(report[0])) {
            run.outcome = ProgramRun::ExecFailed;
            run.firstErrorLine = cannotStart(*program, execErrno);
        }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    backend().returnFromProgram();
    closeIf(report[0]);
    if (pid < 0) {
        run.outcome = ProgramRun::StartFailed;
        run.firstErrorLine = std::string("fork: ") + std::strerror(forkErrno);
    }
    return run;
}

BackgroundRun startProgram(std::string_view word, const std::vector<std::string>& args,
                           const Redirections& redirect) {
    auto program = findProgram(word);
    if (!program) {
        BackgroundRun run;
        run.result = notFound(word, redirect);
        run.errors = kBadCommand;
        run.done = true;
        return run;
    }
    return startOffScreen(*program, args, redirect, {}, true);
}

void waitForRuns(const std::vector<BackgroundRun*>& runs, std::chrono::milliseconds timeout) {
    waitForRunsImpl(runs, timeout, true);
}

void stopRun(BackgroundRun& run) {
    while (run.starting && !run.done) {
        takeStarted(run);
        if (run.starting) usleep(200);
    }
    if (run.done || run.pid <= 0) return;
    signalRun(run, SIGTERM);
    // A short grace to tidy up, then the end that cannot be refused.
    for (int i = 0; i < 50 && !reapIfDone(run, false); ++i)
        usleep(10000);
    if (!run.done) {
        signalRun(run, SIGKILL);
        reapIfDone(run, true);
    }
    run.result.outcome = ProgramRun::Stopped;
}

int processorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

} // namespace mql::platform
