// Programs run side by side without waiting for them (the preview), and the
// wait that takes their output and their ends.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "os/children.hpp"
#include "os/process_detail.hpp"
#include "pc/backend.hpp"

namespace mql::platform {

using namespace detail;

namespace {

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
    run.state = BackgroundRun::State::Done;
    run.pid = -1;
}

bool reapIfDone(BackgroundRun& run, bool block) {
    if (run.done() || run.pid <= 0) return run.done();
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
    o.in = openRunInput(redirect);
    if (o.in < 0) {
        o.failed = redirect.in.empty() ? std::string("standard input") : redirect.in;
        return o;
    }
    if (redirect.out.empty()) return o; // kept in memory by the caller
    o.out = openOutput(redirect);
    if (o.out < 0) o.failed = redirect.out;
    return o;
}

// Starting a program waits while the new process loads it (a fifth of a
// millisecond here, far more on a loaded machine); with a thousand to start,
// a few threads of the platform's own do that waiting side by side. They only
// call the spawn. A 1000-font preview took 846 ms with them, 2966 ms without
// (medians of 7, 15 processors shared, load average 32).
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
    if (run.state != BackgroundRun::State::Starting ||
        !run.starting->finished.load(std::memory_order_acquire))
        return;
    std::shared_ptr<SpawnJob> job = std::move(run.starting);
    closeIf(job->in);
    closeIf(job->out);
    closeIf(job->err);
    if (job->error != 0) {
        closeIf(run.errFd);
        closeIf(run.outFd);
        run.result.outcome = ProgramRun::ExecFailed;
        run.result.firstErrorLine = cannotStart(run.program, job->error);
        run.state = BackgroundRun::State::Done;
        return;
    }
    run.pid = job->pid;
    run.state = BackgroundRun::State::Running;
    run.pidFd = static_cast<int>(syscall(SYS_pidfd_open, run.pid, 0));
}

void drainSpawnerPipe() {
    char buf[256];
    if (Spawner* sp = spawner())
        while (read(sp->done[0], buf, sizeof buf) > 0) {
        }
}

} // namespace

// Starts the child of an off-screen run: handed to a spawner thread, or
// spawned or forked here. The run is done at once when that fails.
BackgroundRun detail::startOffScreen(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const Redirections& redirect, const RunLimits& limits,
                                     bool handedOver) {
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
        run.state = BackgroundRun::State::Done;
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
            job->setup.endWithParent = true;
            run.errFd = errPipe[0];
            run.outFd = outPipe[0];
            run.starting = job;
            run.state = BackgroundRun::State::Starting;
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
    c.endWithParent = true;
    c.parent = getpid();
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
            run.state = BackgroundRun::State::Done;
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

namespace {

// Lone Escapes come out of the key decoder only after its delay, so input is
// taken at least this often while programs keep ending.
constexpr auto kInputEvery = std::chrono::milliseconds(30);

} // namespace

void detail::waitForRunsImpl(const std::vector<BackgroundRun*>& runs,
                             std::chrono::milliseconds timeout, bool watchInput) {
    std::vector<pollfd> fds;
    std::vector<BackgroundRun*> polled;
    bool unwatched = false, starting = false;
    for (auto* r : runs) {
        takeStarted(*r);
        if (r->done()) continue;
        if (r->state == BackgroundRun::State::Starting) starting = true;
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
        } else if (r->state != BackgroundRun::State::Starting) {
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
        if (r->pidFd < 0 && r->state != BackgroundRun::State::Starting) reapIfDone(*r, false);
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

namespace {

void signalRun(const BackgroundRun& run, int sig) {
    if (!run.done() && run.pid > 0) kill(run.pid, sig);
}

} // namespace

BackgroundRun startProgram(std::string_view word, const std::vector<std::string>& args,
                           const Redirections& redirect) {
    auto program = findProgram(word);
    if (!program) {
        BackgroundRun run;
        run.result = notFound(word, redirect);
        run.errors = kBadCommand;
        run.state = BackgroundRun::State::Done;
        return run;
    }
    return startOffScreen(*program, args, redirect, {}, true);
}

void waitForRuns(const std::vector<BackgroundRun*>& runs, std::chrono::milliseconds timeout) {
    waitForRunsImpl(runs, timeout, true);
}

void stopRun(BackgroundRun& run) {
    while (run.state == BackgroundRun::State::Starting) {
        takeStarted(run);
        if (run.state == BackgroundRun::State::Starting) usleep(200);
    }
    if (run.done() || run.pid <= 0) return;
    signalRun(run, SIGTERM);
    // A short grace to tidy up, then the end that cannot be refused.
    for (int i = 0; i < 50 && !reapIfDone(run, false); ++i)
        usleep(10000);
    if (!run.done()) {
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
