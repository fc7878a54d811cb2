// The shell runner. Every command form the program hands to the DOS command
// interpreter is carried out natively here, from its structured form, so a
// name is always one argument whatever it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/child_start.hpp"

namespace mql {

struct CommandLine {
    enum Verb { Program, Copy, Del, Type };
    Verb verb = Program;
    std::string program;           // Program: the program word
    std::vector<std::string> args; // Program: its arguments. Copy: {from, to}. Del, Type: {path}.
    os::Redirections redirect;     // out "NUL:" (any case) discards
    bool textCopy = false;         // COPY turning CR LF into LF (a user's text for FIGlet)
};

// Builders of the forms the program uses.
CommandLine copyCommand(const std::string& from, const std::string& to, bool textCopy = false);
CommandLine delCommand(const std::string& path, bool silent);
CommandLine typeCommand(const std::string& file);
// A program with arguments and redirections.
CommandLine programCommand(const std::string& program, std::vector<std::string> args,
                           os::Redirections redirect);

// Runs one command line and waits for it; a program's run shows the screen
// first, a built-in command's does not. Only
// Program lines give a result worth looking at; the built-in forms answer
// Exited with status 0, or 1 when they could not do their work (a copy or
// answer file not written). A program for which no process could be made
// throws std::runtime_error, for the caller's skip or report handling. One
// that was made but could not start answers ExecFailed.
os::ProgramRun RunCommand(const CommandLine& line);

// The bare names of the regular files DIR /b lists for a pattern: a
// directory part looked up as DIR does, the rest a DOS wildcard.
std::vector<std::string> dirListing(const std::string& pattern, bool sortByName);

// The first item of a text: leading blanks skipped, ended by a comma or the
// end of the line; a quoted item runs to its closing quote. Empty for an
// empty text.
std::string FirstItemOf(const std::string& text);
// All items of a file, in order, by the same rules (the font list).
std::vector<std::string> ReadItems(const std::string& path);
// The items of a text already read (the settings, read up to their bound).
std::vector<std::string> ItemsOf(const std::string& text);

} // namespace mql
