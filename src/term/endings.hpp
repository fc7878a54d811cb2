// The endings: the terminal restored from a signal handler, at exit, after
// an escaped exception and around a stop. Only what is safe there (write,
// tcsetattr, kill, waitpid), with the sequences made up beforehand.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string>

namespace mql::term {

struct Restore {
    volatile sig_atomic_t armed = 0;      // a terminal backend runs
    volatile sig_atomic_t ownModes = 0;   // our raw modes are set (not while a program runs)
    volatile sig_atomic_t fullScreen = 0; // curses mode on: the alternate screen is to be left
    termios original{};
    termios raw{};
    char reset[160] = {};
    size_t resetLen = 0;
    char leave[64] = {};
    size_t leaveLen = 0;
    char enter[64] = {};
    size_t enterLen = 0;
    char resume[64] = {};
    size_t resumeLen = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
};

extern Restore g_restore;

// Writes all of it to standard output, as a signal handler may.
void writeAll(const char* p, size_t n);
void writeAll(const std::string& s);
// Copies a sequence into one of the fixed buffers of g_restore.
void copyInto(char* dst, size_t cap, size_t& len, const std::string& s);
// The handlers for every ending and around a stop; once.
void installHandlers();

} // namespace mql::term
