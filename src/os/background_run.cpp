// Runs not waited for: the spawner threads that make children by the
// hundred, and the wait that takes their output and their ends.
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

#include "os/background_run.hpp"
#include "os/children.hpp"
#include "os/process_detail.hpp"
#include "pc/backend.hpp"

namespace mql::os {

using namespace detail;

namespace {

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
    // Ended by SIGXFSZ, or a wrapper script passing that end on as its own.
    run.result.pastFileLimit = run.fileLimited && run.result.status == 128 + SIGXFSZ;
    run.state = BackgroundRun::State::Done;
    run.pid = -1;
}

// A run in a group of its own ends with the group, finished or not: what
// it started is ended while its id still names the group (until it is
// reaped, no other process can take it).
bool reapIfDone(BackgroundRun& run, bool block) {
    if (run.done() || run.pid <= 0) return run.done();
    if (run.ownGroup) {
        siginfo_t info{};
        int r;
        while ((r = waitid(P_PID, static_cast<id_t>(run.pid), &info,
                           WEXITED | WNOWAIT | (block ? 0 : WNOHANG))) < 0 &&
               errno == EINTR) {
        }
        if (r == 0 && info.si_pid == 0) return false;
        if (r == 0) kill(-run.pid, SIGKILL); // not when someone else reaped it
    }
    int w = 0;
    pid_t r;
    while ((r = waitpid(run.pid, &w, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return false;
    untrackChild(run.pid);
    finishRun(run, r == run.pid ? w : 0);
    return true;
}

// Starting a program waits while the new process loads it (a fifth of a
// millisecond here, far more on a loaded machine); with a thousand to start,
// a few threads of the platform's own do that waiting side by side: the one
// start's form for runs made by the hundred (they only call spawnChild). A
// 1000-font preview took 846 ms with them, 2966 ms without
// (medians of 7, 15 processors shared, load average 32).
} // namespace

struct SpawnJob {
    std::string path;
    Argv argv;
    ChildSetup setup; // its in, out and err are the child's ends, closed once it is made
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
    closeIf(job->setup.in);
    closeIf(job->setup.out);
    closeIf(job->setup.err);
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

bool detail::startAside(BackgroundRun& run, const std::string& program,
                        const std::vector<std::string>& args, const ChildSetup& setup) {
    Spawner* sp = spawner();
    if (!sp) return false;
    auto job = std::make_shared<SpawnJob>(program, args);
    job->setup = setup;
    job->setup.path = job->path.c_str();
    job->setup.argv = job->argv.argv.data();
    job->setup.shellArgv = job->argv.shellArgv.data();
    run.starting = job;
    run.state = BackgroundRun::State::Starting;
    {
        std::lock_guard<std::mutex> hold(sp->lock);
        sp->queue.push_back(std::move(job));
    }
    sp->wake.notify_one();
    return true;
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
    const int inputFd = watchInput ? pc::backend().inputDescriptor() : -1;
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
        pc::takeInput(std::chrono::milliseconds(n == 0 && inputFd < 0 ? 1 : 0));
        lastInput = now;
    }
}

namespace {

void signalRun(const BackgroundRun& run, int sig) {
    if (!run.done() && run.pid > 0) kill(run.pid, sig);
}

} // namespace

void waitForRuns(const std::vector<BackgroundRun*>& runs, std::chrono::milliseconds timeout) {
    waitForRunsImpl(runs, timeout, true);
}

void stopRun(BackgroundRun& run) {
    while (run.state == BackgroundRun::State::Starting) {
        takeStarted(run);
        if (run.state == BackgroundRun::State::Starting) usleep(200);
    }
    if (run.done() || run.pid <= 0) return;
    if (run.ownGroup) {
        // Nothing of it is worth a grace: the group goes at once.
        kill(-run.pid, SIGKILL);
        kill(run.pid, SIGKILL);
        reapIfDone(run, true);
    } else {
        signalRun(run, SIGTERM);
        // A short grace to tidy up, then the end that cannot be refused.
        for (int i = 0; i < 50 && !reapIfDone(run, false); ++i)
            usleep(10000);
        if (!run.done()) {
            signalRun(run, SIGKILL);
            reapIfDone(run, true);
        }
    }
    run.result.outcome = ProgramRun::Stopped;
}

int processorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

} // namespace mql::os
