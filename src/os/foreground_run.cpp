// A program run and waited for: on the real terminal, or off-screen with its
// standard error onto the emulated screen.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/children.hpp"
#include "os/process_detail.hpp"
#include "pc/backend.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql::platform {

using namespace detail;

namespace {

// An off-screen run waited for: its standard error onto the screen as it
// comes, the line about Escape after two seconds, the time bound.
ProgramRun waitOffScreen(BackgroundRun& run, std::string_view word, const RunLimits& limits) {
    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    const auto noticeAt = started + std::chrono::seconds(2);
    bool noticed = false, stopped = false;
    std::size_t mark = 0;
    // How many bytes of `run.errors` are already on the screen; each pass prints only what lies
    // beyond it.
    size_t shown = 0;
    while (!run.done()) {
        auto now = clock::now();
        if (!noticed && now >= noticeAt) {
            noticed = true;
            mark = keyMark();
            teletype(std::string(word) + " is still running - press Esc to stop it\r\n");
            showScreen();
        }
        // A zero time or a zero `outputLimit` means no such bound. Reaching either one is reported
        // as `Stopped`, even when the output kept is all the caller wanted.
        if ((limits.time.count() > 0 && now - started >= limits.time) ||
            // Output kept in memory ends the run at its bound: the answer is in.
            (run.outputLimit > 0 && run.output.size() >= run.outputLimit)) {
            stopRun(run);
            stopped = true;
            break;
        }
        // Until the notice is due the wait is shortened to end just after it: 1900 ms into the run
        // it is 101 ms instead of 250. The extra millisecond makes up for the cast rounding down,
        // which would otherwise give zero waits and a spinning loop in the last fraction.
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
        // A run that ended during the wait keeps its own outcome, even if Escape was pressed as
        // well.
        if (noticed && !run.done() && takeEscapeAfter(mark)) {
            stopRun(run);
            stopped = true;
        }
    }
    // Stopping a run can bring in more error text, and the `break` above skips the printing in the
    // loop.
    if (run.errors.size() > shown) teletype(std::string_view(run.errors).substr(shown));
    if (stopped) {
        run.result.outcome = ProgramRun::Stopped;
        run.result.firstErrorLine = std::string(word) + " was stopped before it finished";
    }
    return run.result;
}

} // namespace

ProgramRun runProgram(std::string_view word, const std::vector<std::string>& args,
                      const Redirections& redirect, const RunLimits& limits) {
    showScreen();
    ProgramRun run;
    // Only redirected output takes the run off-screen; with input alone redirected the program
    // still gets the real terminal.
    const bool offScreen = !redirect.out.empty();
    auto program = findProgram(word);
    if (!program) {
        run = notFound(word, redirect);
        teletype(kBadCommand);
        return run;
    }
    if (offScreen) {
        BackgroundRun bg = startOffScreen(*program, args, redirect, limits);
        if (bg.done()) return bg.result;
        return waitOffScreen(bg, word, limits);
    }

    int in = -1, report[2] = {-1, -1};
    // Left at -1 without a redirection, so `execChild` skips it and the child keeps the terminal
    // as its input.
    if (!redirect.in.empty() || redirect.inHandle >= 0) in = openRunInput(redirect);
    // Close-on-exec lets a successful exec close the child's end, so the parent reads end of file,
    // taken as 0; a failed exec writes its errno there first.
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
    // Only the parent ignores these: `execChild` puts every signal back to its default before the
    // exec.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t pid = forkTracked();
    if (pid == 0) execChild(c);
    // Saved now because the closes that follow may change errno.
    int forkErrno = errno;
    closeIf(in);
    // Must be closed before the report is read, or the parent's own write end would keep that read
    // from ever seeing end of file.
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

ProgramAnswer runForAnswer(std::string_view word, const std::vector<std::string>& args,
                           const RunLimits& limits) {
    showScreen();
    ProgramAnswer answer;
    auto program = findProgram(word);
    if (!program) {
        answer.run = notFound(word, {});
        teletype(kBadCommand);
        return answer;
    }
    // No output file: the output comes through a pipe into memory.
    BackgroundRun bg = startOffScreen(*program, args, {}, {});
    // Set on the run and not passed to `startOffScreen`, where `outputBytes` becomes a file size
    // limit, which does not bound a pipe.
    bg.outputLimit = limits.outputBytes;
    answer.run = bg.done() ? bg.result : waitOffScreen(bg, word, limits);
    answer.output = std::move(bg.output);
    // What is still in the pipe when the run ends may be added past the bound, so the excess is
    // cut here.
    if (limits.outputBytes > 0 && answer.output.size() > limits.outputBytes)
        answer.output.resize(limits.outputBytes);
    return answer;
}

} // namespace mql::platform
