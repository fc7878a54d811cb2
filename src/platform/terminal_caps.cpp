#include "platform/terminal_caps.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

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
    const char* term = std::getenv("TERM");
    std::string t = term ? term : "";
    auto looksLike = [&](const char* prefix) { return t.rfind(prefix, 0) == 0; };
    int err = 0;
    if (!t.empty() && setupterm(nullptr, STDOUT_FILENO, &err) == OK) {
        c.mouse = !capString("kmous").empty();
        c.cursorShape = !capString("Ss").empty();
        c.leaveAlternate = capString("rmcup");
        del_curterm(cur_term);
    }
    c.mouse = c.mouse || looksLike("xterm") || looksLike("tmux") || looksLike("screen");
    // Their terminal descriptions rarely list Ss, but xterm, the terminals that
    // call themselves xterm, and tmux all take DECSCUSR.
    c.cursorShape = c.cursorShape || looksLike("xterm") || looksLike("tmux");
    c.xtermMeta = looksLike("xterm");
    return c;
}

} // namespace mql::platform
