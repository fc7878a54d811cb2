/*
 * Checks the capabilities read for several terminals against a table. Each round sets TERM, loads
 * that terminal's description with setupterm, reads the loaded description and frees it before the
 * next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "term/terminal_caps.hpp"

namespace {

using mql::term::readTerminalCaps;

// The cursor shape (DECSCUSR) and mouse reporting, by the terminal's name,
// read from the description loaded for it.
TEST(TerminalCaps, CursorShapeAndMouseByTerminal) {
    struct Case {
        const char* term;
        bool mouse, cursorShape, xtermMeta;
    } cases[] = {
        {"xterm", true, true, true},          {"xterm-256color", true, true, true},
        {"tmux-256color", true, true, false}, {"screen", true, false, false},
        {"dumb", false, false, false},
    };
    const char* saved = std::getenv("TERM");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    for (const auto& c : cases) {
        setenv("TERM", c.term, 1);
        int err = 0;
        // Given an error pointer, setupterm returns ERR instead of ending the process, so a
        // missing description fails under its terminal's name.
        ASSERT_EQ(setupterm(nullptr, STDOUT_FILENO, &err), OK) << c.term;
        auto caps = readTerminalCaps();
        del_curterm(cur_term);
        EXPECT_EQ(caps.mouse, c.mouse) << c.term;
        EXPECT_EQ(caps.cursorShape, c.cursorShape) << c.term;
        EXPECT_EQ(caps.xtermMeta, c.xtermMeta) << c.term;
    }
    if (saved)
        setenv("TERM", keep.c_str(), 1);
    else
        unsetenv("TERM");
}

} // namespace
