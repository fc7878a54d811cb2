// Outside programs, started directly: no shell anywhere. The layer opens the
// redirections itself, so a file name is always one argument whatever it holds.
// A run is described once and started here; waiting is in foreground_run.hpp
// and background_run.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mql::os {

struct Redirections {
    std::string in;      // standard input from this file
    std::string out;     // standard output to this file
    bool append = false; // ">>" rather than ">"
    // Standard input from this open file instead, read from its start (each
    // run its own reading): what happens to the name `in` after it was opened
    // changes nothing. The caller keeps and closes it.
    int inHandle = -1;
};

// Most bytes a run given its input as bytes gets: what a pipe holds without
// a reader, so the input is written whole before the program starts.
constexpr std::size_t kFedInputLimit = 60000;

// Everything about one child: what it runs, what it reads and writes, where
// it stands. Every child of the program starts from one of these.
struct RunDescription {
    std::string program; // the word, looked up as the command interpreter does
    std::vector<std::string> args;
    // Standard input: `input` when set (cut to kFedInputLimit), else the held
    // file redirect.inHandle, else the file redirect.in, else nothing.
    // Standard output: the file redirect.out when set, else the real terminal
    // when onTerminal, else memory (BackgroundRun::output).
    Redirections redirect;
    std::optional<std::string> input;
    // On the terminal (the editor): standard error there too, the terminal
    // handed over while it runs. Off it: standard error kept for the caller.
    bool onTerminal = false;
    // Output kept in memory past this many bytes not yet taken: the program
    // waits (0: no bound).
    std::size_t outputLimit = 0;
    // A group of its own: stopped, or done, it ends with whatever it started.
    bool ownGroup = false;
    // Ended when this process ends, even by SIGKILL. Not for a program on
    // the terminal, which is left to finish (an editor saves its work).
    bool endWithParent = true;
    // Files the program writes stop at this size (RLIMIT_FSIZE; 0: no bound):
    // a write past it ends the program by SIGXFSZ.
    std::uint64_t fileSizeLimit = 0;
    // Made by one of the spawner threads, for runs started by the hundred.
    bool aside = false;
};

struct ProgramRun {
    // ExecFailed: the process was made but could not become the program
    // (missing interpreter, unknown format). Stopped: ended by Escape, its
    // time bound or the caller. StartFailed: no process could be made at all.
    enum Outcome { Exited, NotFound, ExecFailed, Stopped, StartFailed } outcome = Exited;
    int status = 0; // exit status, or 128 + signal
    // Ended by a write past RunDescription::fileSizeLimit.
    bool pastFileLimit = false;
    // The first line the program wrote on standard error; for a run that did
    // not get going, what went wrong.
    std::string firstErrorLine;
};

struct SpawnJob;

// One child off the terminal, not waited for. Its standard error is kept in
// `errors`, not shown: the caller shows it when it takes the run.
struct BackgroundRun {
    std::string program; // the path started
    int pid = -1;
    int errFd = -1, outFd = -1, pidFd = -1;
    std::string errors;
    std::string output;
    // Past this many bytes of output not yet taken, the program waits (0: no bound).
    std::size_t outputLimit = 0;
    bool ownGroup = false, fileLimited = false;
    // Starting: a spawner thread is making the process (`starting` is its job).
    // Running: pid is the child. Done: result holds what became of it.
    enum class State { Starting, Running, Done } state = State::Running;
    std::shared_ptr<SpawnJob> starting;
    ProgramRun result;
    bool done() const { return state == State::Done; }
};

// The one start: every child of the program is made here. A program that is
// not found or cannot be started is done at once ("Bad command or file name"
// in errors when not found, its output file still made). A run on the
// terminal is made with the terminal as it is: runProgram hands it over.
BackgroundRun startRun(const RunDescription& description);

} // namespace mql::os
