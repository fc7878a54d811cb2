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
    const bool described = !t.empty() && setupterm(nullptr, STDOUT_FILENO, &err) == OK;
    // A screen painted cell by cell needs the cursor moved anywhere.
    bool addressable = false;
    if (described) {
        c.mouse = !capString("kmous").empty();
        c.cursorShape = !capString("Ss").empty();
        c.enterAlternate = capString("smcup");
        c.leaveAlternate = capString("rmcup");
        addressable = !capString("cup").empty();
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

    if (!isatty(STDIN_FILENO))
        c.problem = "standard input is not a terminal";
    else if (!isatty(STDOUT_FILENO))
        c.problem = "standard output is not a terminal";
    else if (t.empty())
        c.problem = "TERM is not set";
    else if (!described && err == 0)
        c.problem = "the terminal type \"" + t + "\" (TERM) is unknown";
    else if (!described)
        c.problem = "the terminal descriptions (terminfo) cannot be found";
    else if (!addressable)
        c.problem = "the terminal type \"" + t + "\" (TERM) cannot move the cursor";
    return c;
}

} // namespace mql::platform
