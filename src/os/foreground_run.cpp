// A program run and waited for: on the real terminal, or off-screen with its
// standard error onto the emulated screen.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/background_run.hpp"
#include "os/children.hpp"
#include "os/foreground_run.hpp"
#include "os/process_detail.hpp"
#include "os/program_lookup.hpp"
#include "pc/backend.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql::os {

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
    size_t shown = 0;
    while (!run.done()) {
        auto now = clock::now();
        if (!noticed && now >= noticeAt) {
            noticed = true;
            mark = pc::keyMark();
            pc::teletype(std::string(word) + " is still running - press Esc to stop it\r\n");
            pc::showScreen();
        }
        if ((limits.time.count() > 0 && now - started >= limits.time) ||
            // Output kept in memory ends the run at its bound: the answer is in.
            (run.outputLimit > 0 && run.output.size() >= run.outputLimit)) {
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
            pc::teletype(std::string_view(run.errors).substr(shown));
            shown = run.errors.size();
            if (noticed) pc::showScreen();
        }
        if (noticed && !run.done() && pc::takeEscapeAfter(mark)) {
            stopRun(run);
            stopped = true;
        }
    }
    if (run.errors.size() > shown) pc::teletype(std::string_view(run.errors).substr(shown));
    if (stopped) {
        run.result.outcome = ProgramRun::Stopped;
        run.result.firstErrorLine = std::string(word) + " was stopped before it finished";
    }
    return run.result;
}

// A program on the real terminal owns Ctrl+C while it runs, as with system().
ProgramRun waitOnTerminal(const RunDescription& d) {
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    pc::backend().leaveForProgram();
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    BackgroundRun run = startRun(d);
    if (!run.done()) {
        run.result.status = waitChild(run.pid);
        untrackChild(run.pid);
        closeIf(run.pidFd);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    pc::backend().returnFromProgram();
    return run.result;
}

} // namespace

ProgramAnswer runProgram(const RunDescription& d, const RunLimits& limits) {
    pc::showScreen();
    ProgramAnswer answer;
    // Not found: the terminal is not handed over.
    if (!findProgram(d.program) || !d.onTerminal) {
        BackgroundRun run = startRun(d);
        if (run.done()) {
            pc::teletype(run.errors);
            answer.run = run.result;
        } else {
            answer.run = waitOffScreen(run, d.program, limits);
        }
        answer.output = std::move(run.output);
        if (d.outputLimit > 0 && answer.output.size() > d.outputLimit)
            answer.output.resize(d.outputLimit);
        return answer;
    }
    answer.run = waitOnTerminal(d);
    return answer;
}

ProgramRun runProgram(std::string_view word, const std::vector<std::string>& args,
                      const Redirections& redirect, const RunLimits& limits) {
    RunDescription d;
    d.program = std::string(word);
    d.args = args;
    d.redirect = redirect;
    d.onTerminal = redirect.out.empty();
    d.endWithParent = !d.onTerminal;
    return runProgram(d, limits).run;
}

} // namespace mql::os
