// What the terminal description says about the user's terminal: read from
// the one curses loaded for it (newterm), so terminfo is read once. Apart from terminal.cpp because
// term.h's capability macros (bell, lines, ...) would clash with ordinary names there.
#pragma once

#include <string>

namespace mql::term {

struct TerminalCaps {
    std::string problem;      // why curses cannot run here, in a few words; empty when it can
    bool mouse = false;       // can report xterm mouse events, and MARQLAB_NOMOUSE is not set
    bool cursorShape = false; // DECSCUSR
    bool xtermMeta = false;   // xterm's Alt-sends-Escape modes apply
    std::string enterAlternate;
    std::string leaveAlternate;
};

// Why curses cannot run here, by what needs no terminal description
// (standard input and output, TERM); empty when nothing is against it.
std::string terminalProblem();
// The terminal description in use (cur_term, as newterm set it up); its
// problem set when the terminal cannot move the cursor.
TerminalCaps readTerminalCaps();
// Why newterm found no description: one look of its own tells an unknown
// terminal type from missing descriptions.
std::string undescribedTerminal();

} // namespace mql::term
