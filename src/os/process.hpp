// Outside programs, started directly: no shell anywhere. The layer opens the
// redirections itself, so a file name is always one argument whatever it holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql::platform {

struct Redirections {
    std::string in;      // standard input from this file; empty: empty input
    std::string out;     // standard output to this file; empty: the real terminal
    bool append = false; // ">>" rather than ">"
    // Standard input from this open file instead, read from its start (each
    // run its own reading): what happens to the name `in` after it was opened
    // changes nothing. The caller keeps and closes it.
    int inHandle = -1;
};

// Bounds for a program whose answer is only read (the version query): past
// the time it is stopped; past the size its writes to files fail.
struct RunLimits {
    std::chrono::milliseconds time{0}; // 0: no bound
    std::uint64_t outputBytes = 0;     // 0: no bound
};

struct ProgramRun {
    // ExecFailed: the process was made but could not become the program
    // (missing interpreter, unknown format). Stopped: ended by Escape or by
    // its time bound. StartFailed: no process could be made at all.
    enum Outcome { Exited, NotFound, ExecFailed, Stopped, StartFailed } outcome = Exited;
    int status = 0; // exit status, or 128 + signal
    // The first line the program wrote on standard error; for a run that did
    // not get going, what went wrong.
    std::string firstErrorLine;
};

// Program lookup as the command interpreter does it: a word with a directory
// part is that path; a bare name is looked for in the current directory, then
// along PATH. ".EXE", ".COM" and ".BAT" may be left out; case is ignored.
// An answer is reused while the file is still there.
std::optional<std::string> findProgram(std::string_view word);

// Splits a parameter string into words: blanks separate, double quotes group.
std::vector<std::string> splitWords(std::string_view text);

// Runs the program and waits for it. With standard output redirected it runs
// off-screen and its standard error is written onto the emulated screen at the
// cursor; without, it gets the real terminal and the screen is repainted after.
// The screen is shown first. Not found: "Bad command or file name" on the
// screen, the redirection files still created. Off-screen, a program still
// running after two seconds gets a line saying Escape stops it.
ProgramRun runProgram(std::string_view word, const std::vector<std::string>& args,
                      const Redirections& redirect, const RunLimits& limits = {});

// What a program wrote on standard output, and how its run ended.
struct ProgramAnswer {
    ProgramRun run;
    std::string output;
};

// Runs the program off-screen as runProgram does, with empty input, and keeps
// its standard output in memory: at most limits.outputBytes of it (a program
// that writes more is stopped there), for at most limits.time.
ProgramAnswer runForAnswer(std::string_view word, const std::vector<std::string>& args,
                           const RunLimits& limits);

// --- Programs run side by side (the preview) ---

struct SpawnJob;

// One program started off-screen without waiting for it. Its standard error
// is kept in `errors`, not shown: the caller shows it when it takes the run.
// Without an output file its standard output is kept in `output`.
struct BackgroundRun {
    std::string program; // the path started
    int pid = -1;
    int errFd = -1, outFd = -1, reportFd = -1, pidFd = -1;
    std::string errors;
    std::string output;
    // Past this many bytes of output not yet taken, the program waits (0: no bound).
    std::size_t outputLimit = 0;
    // Starting: a spawner thread is making the process (`starting` is its job).
    // Running: pid is the child. Done: result holds what became of it.
    enum class State { Starting, Running, Done } state = State::Running;
    std::shared_ptr<SpawnJob> starting;
    ProgramRun result;
    bool done() const { return state == State::Done; }
};

// Starts the program, its output into redirect.out or, when that is empty,
// into memory. One that is not found or cannot be started is done at once
// ("Bad command or file name" in errors when not found).
BackgroundRun startProgram(std::string_view word, const std::vector<std::string>& args,
                           const Redirections& redirect);
// Waits at most `timeout` for one of the runs to end or for input, which goes
// into the keyboard buffer. The runs that ended are marked done.
void waitForRuns(const std::vector<BackgroundRun*>& runs, std::chrono::milliseconds timeout);
// Ends a run that is still going: SIGTERM, then SIGKILL after a short grace.
void stopRun(BackgroundRun& run);
// How many programs can run at once: the processors online.
int processorCount();

} // namespace mql::platform
