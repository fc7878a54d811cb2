#include "term/terminal_caps.hpp"
// Before term.h, whose capability macros (bell, lines) would rename names
// these declare.
#include "os/files.hpp"
#include "term/terminal.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace mql::platform {

namespace {

std::string capString(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

} // namespace

TerminalCaps readTerminalCaps() {
    TerminalCaps c;
    std::string t = environment("TERM");
    auto looksLike = [&](const char* prefix) { return t.rfind(prefix, 0) == 0; };
    int err = 0;
    if (!t.empty() && setupterm(nullptr, STDOUT_FILENO, &err) == OK) {
        c.mouse = !capString("kmous").empty();
        c.cursorShape = !capString("Ss").empty();
        c.enterAlternate = capString("smcup");
        c.leaveAlternate = capString("rmcup");
        del_curterm(cur_term);
    }
    c.mouse = c.mouse || looksLike("xterm") || looksLike("tmux") || looksLike("screen");
    // Reporting takes the terminal's own text selection away; the setting
    // exists to keep that selection.
    if (!environment("MARQLAB_NOMOUSE").empty()) c.mouse = false;
    // Their terminal descriptions rarely list Ss, but xterm, the terminals that
    // call themselves xterm, and tmux all take DECSCUSR.
    c.cursorShape = c.cursorShape || looksLike("xterm") || looksLike("tmux");
    c.xtermMeta = looksLike("xterm");
    return c;
}

std::string terminalProblem() {
    if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
    if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    std::string t = environment("TERM");
    if (t.empty()) return "TERM is not set";
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
        if (err == 0) return "the terminal type \"" + t + "\" (TERM) is unknown";
        return "the terminal descriptions (terminfo) cannot be found";
    }
    // A screen painted cell by cell needs the cursor moved anywhere.
    bool addressable = !capString("cup").empty();
    del_curterm(cur_term);
    if (!addressable) return "the terminal type \"" + t + "\" (TERM) cannot move the cursor";
    return {};
}

} // namespace mql::platform
