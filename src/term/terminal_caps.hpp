// What the terminal description says about the user's terminal, read before
// curses starts. Apart from terminal.cpp because term.h's capability macros
// (bell, lines, ...) would clash with ordinary names there.
#pragma once

#include <string>

namespace mql::platform {

struct TerminalCaps {
    bool mouse = false;       // can report xterm mouse events, and MARQLAB_NOMOUSE is not set
    bool cursorShape = false; // DECSCUSR
    bool xtermMeta = false;   // xterm's Alt-sends-Escape modes apply
    std::string enterAlternate;
    std::string leaveAlternate;
};

TerminalCaps readTerminalCaps();

} // namespace mql::platform
