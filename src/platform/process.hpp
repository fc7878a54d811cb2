// Outside programs, started directly: no shell anywhere. The layer opens the
// redirections itself, so a file name is always one argument whatever it holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql::platform {

struct Redirections {
    std::string in;      // standard input from this file; empty: empty input
    std::string out;     // standard output to this file; empty: the real terminal
    bool append = false; // ">>" rather than ">"
};

struct ProgramRun {
    enum Outcome { Exited, NotFound, StartFailed } outcome = Exited;
    int status = 0;             // exit status, or 128 + signal
    std::string firstErrorLine; // first line the program wrote on standard error
};

// Program lookup as the command interpreter does it: a word with a directory
// part is that path; a bare name is looked for in the current directory, then
// along PATH. ".EXE", ".COM" and ".BAT" may be left out; case is ignored.
std::optional<std::string> findProgram(std::string_view word);

// Splits a parameter string into words: blanks separate, double quotes group.
std::vector<std::string> splitWords(std::string_view text);

// Runs the program and waits for it. With standard output redirected it runs
// off-screen and its standard error is written onto the emulated screen at the
// cursor; without, it gets the real terminal and the screen is repainted after.
// Not found: "Bad command or file name" on the screen, the redirection files
// still created. StartFailed: no process could be made.
ProgramRun runProgram(std::string_view word, const std::vector<std::string>& args,
                      const Redirections& redirect);

} // namespace mql::platform
