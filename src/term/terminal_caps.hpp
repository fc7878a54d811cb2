// What the terminal description says about the user's terminal, read once,
// before curses starts. Apart from terminal.cpp because term.h's capability macros
// (bell, lines, ...) would clash with ordinary names there.
#pragma once

#include <string>

namespace mql::platform {

struct TerminalCaps {
    std::string problem;      // why curses cannot run here, in a few words; empty when it can
    bool mouse = false;       // can report xterm mouse events, and MARQLAB_NOMOUSE is not set
    bool cursorShape = false; // DECSCUSR
    bool xtermMeta = false;   // xterm's Alt-sends-Escape modes apply
    std::string enterAlternate;
    std::string leaveAlternate;
};

// One look at the terminal description (one setupterm) answers all of it.
TerminalCaps readTerminalCaps();

} // namespace mql::platform
