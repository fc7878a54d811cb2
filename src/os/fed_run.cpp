/*
 * Starts a program whose whole input is already waiting in a pipe, and ends such a run by force.
 * The input is written before the child exists, so the caller never has to feed it later; the
 * output and error pipes are handed back non-blocking in the run. A failed start comes back as a
 * finished run with its outcome and message set. Ending relies on the child having its own process
 * group.
 */
#include "os/fed_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/children.hpp"
#include "os/process_detail.hpp"

namespace mql::platform {

using detail::closeIf;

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
    // The error number comes in by value, so the closes here cannot change it before strerror
    // reads it.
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
    // Should the pipe fill early, the write fails with EAGAIN and the loop drops the rest instead
    // of waiting.
    fcntl(in[1], F_SETFL, O_WRONLY | O_NONBLOCK);
    while (!input.empty()) {
        ssize_t n = write(in[1], input.data(), input.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        input.remove_prefix(static_cast<size_t>(n));
    }
    // With no writer left, the child reads end-of-file right after the buffered bytes.
    closeIf(in[1]);

    // The one way a child starts: signals as a fresh program has them, ended
    // with this process, and in a group of its own for killRun.
    detail::Argv argv(*program, args);
    detail::ChildSetup setup;
    setup.path = program->c_str();
    setup.argv = argv.argv.data();
    setup.shellArgv = argv.shellArgv.data();
    setup.in = in[0];
    setup.out = out[1];
    setup.err = err[1];
    setup.endWithParent = true;
    setup.parent = getpid();
    setup.ownGroup = true;
    pid_t pid = -1;
    if (int e = detail::spawnChild(setup, pid)) {
        const bool noProcess = e == EAGAIN || e == ENOMEM;
        return fail(noProcess ? ProgramRun::StartFailed : ProgramRun::ExecFailed,
                    noProcess ? std::string("fork") : "Cannot start " + *program, e);
    }
    // The child holds its own copies; a write end kept open here would stop the reads from ever
    // seeing end-of-file.
    closeIf(in[0]);
    closeIf(out[1]);
    closeIf(err[1]);
    fcntl(out[0], F_SETFL, O_RDONLY | O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_RDONLY | O_NONBLOCK);
    run.pid = pid;
    run.outFd = out[0];
    run.errFd = err[0];
    // If this fails the field holds -1, which closeIf skips.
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
        // The negative pid reaches what the child started in its group; the second kill still hits
        // the child if the group was never made.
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
