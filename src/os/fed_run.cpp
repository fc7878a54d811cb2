#include "os/fed_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/children.hpp"

namespace mql::platform {

namespace {

void closeIf(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Signals as a fresh program has them; its own group, so killRun reaches
// the children of a FIGlet wrapper script too.
int spawnFed(const std::string& path, std::vector<char*>& argv, int in, int out, int err,
             pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none, old;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETPGROUP);
    // Held until the child is on the list a fatal signal ends.
    sigprocmask(SIG_BLOCK, &all, &old);
    int e = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    if (e == ENOEXEC) {
        // A script without "#!", as the command interpreter would run it.
        std::vector<char*> shell{const_cast<char*>("sh")};
        shell.insert(shell.end(), argv.begin(), argv.end());
        e = posix_spawn(&pid, "/bin/sh", &actions, &attr, shell.data(), environ);
    }
    if (e == 0) trackChild(pid);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return e;
}

} // namespace

BackgroundRun startProgramFed(std::string_view word, const std::vector<std::string>& args,
                              std::string_view input) {
    BackgroundRun run;
    auto program = findProgram(word);
    if (!program) {
        run.result.outcome = ProgramRun::NotFound;
        run.result.firstErrorLine = "Cannot start " + std::string(word) + ": not found";
        run.errors = "Bad command or file name\r\n";
        run.state = BackgroundRun::State::Done;
        return run;
    }
    run.program = *program;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]})
            closeIf(*fd);
    };
    auto fail = [&](ProgramRun::Outcome outcome, const std::string& what, int e) {
        closeAll();
        run.result.outcome = outcome;
        run.result.firstErrorLine = what + ": " + std::strerror(e);
        run.state = BackgroundRun::State::Done;
        return run;
    };
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return fail(ProgramRun::StartFailed, "pipe", errno);
    // The pipe is empty and holds at least the limit: the write never waits.
    input = input.substr(0, kFedInputLimit);
    fcntl(in[1], F_SETFL, O_WRONLY | O_NONBLOCK);
    while (!input.empty()) {
        ssize_t n = write(in[1], input.data(), input.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        input.remove_prefix(static_cast<size_t>(n));
    }
    closeIf(in[1]);

    std::vector<std::string> store{*program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (int e = spawnFed(*program, argv, in[0], out[1], err[1], pid)) {
        const bool noProcess = e == EAGAIN || e == ENOMEM;
        return fail(noProcess ? ProgramRun::StartFailed : ProgramRun::ExecFailed,
                    noProcess ? std::string("fork") : "Cannot start " + *program, e);
    }
    closeIf(in[0]);
    closeIf(out[1]);
    closeIf(err[1]);
    fcntl(out[0], F_SETFL, O_RDONLY | O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_RDONLY | O_NONBLOCK);
    run.pid = pid;
    run.outFd = out[0];
    run.errFd = err[0];
    run.pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return run;
}

void killRun(BackgroundRun& run) {
    // Made by the preview's spawner: that run ends its own way.
    if (run.starting) {
        stopRun(run);
        return;
    }
    if (run.done()) return;
    if (run.pid > 0) {
        kill(-run.pid, SIGKILL);
        kill(run.pid, SIGKILL);
        while (waitpid(run.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        untrackChild(run.pid);
    }
    for (int* fd : {&run.outFd, &run.errFd, &run.pidFd, &run.reportFd})
        closeIf(*fd);
    run.pid = -1;
    run.state = BackgroundRun::State::Done;
    run.result.outcome = ProgramRun::Stopped;
}

} // namespace mql::platform
