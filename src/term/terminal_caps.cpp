#include "term/terminal_caps.hpp"
// Before term.h, whose capability macros (bell, lines) would rename names
// these declare.
#include "os/paths.hpp"
#include "term/terminal.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace mql::term {

namespace {

std::string capString(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

} // namespace

std::string terminalProblem() {
    if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
    if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    if (os::environment("TERM").empty()) return "TERM is not set";
    return {};
}

std::string undescribedTerminal() {
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) == OK) {
        del_curterm(cur_term);
        return "curses cannot start on this terminal";
    }
    if (err == 0) return "the terminal type \"" + os::environment("TERM") + "\" (TERM) is unknown";
    return "the terminal descriptions (terminfo) cannot be found";
}

TerminalCaps readTerminalCaps() {
    TerminalCaps c;
    std::string t = os::environment("TERM");
    auto looksLike = [&](const char* prefix) { return t.rfind(prefix, 0) == 0; };
    c.mouse = !capString("kmous").empty();
    c.cursorShape = !capString("Ss").empty();
    c.enterAlternate = capString("smcup");
    c.leaveAlternate = capString("rmcup");
    c.mouse = c.mouse || looksLike("xterm") || looksLike("tmux") || looksLike("screen");
    // Reporting takes the terminal's own text selection away; the setting
    // exists to keep that selection.
    if (!os::environment("MARQLAB_NOMOUSE").empty()) c.mouse = false;
    // Their terminal descriptions rarely list Ss, but xterm, the terminals that
    // call themselves xterm, and tmux all take DECSCUSR.
    c.cursorShape = c.cursorShape || looksLike("xterm") || looksLike("tmux");
    c.xtermMeta = looksLike("xterm");
    // A screen painted cell by cell needs the cursor moved anywhere.
    if (capString("cup").empty())
        c.problem = "the terminal type \"" + t + "\" (TERM) cannot move the cursor";
    return c;
}

} // namespace mql::term
