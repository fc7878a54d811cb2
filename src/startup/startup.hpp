// Start-up and the two ways the program ends normally.
#pragma once

#include <string>

#include "core/app_state.hpp"

namespace mql {

// Prepares the workspace, reads the settings, checks FIGlet and the
// documentation, shows the splash and builds the font catalogue; then enters
// the command loop and never returns.
[[noreturn]] void StartUp(AppState& s, const std::string& commandTail);

// The settings of where fonts are found, from configFile: tlffonts and
// fontdirs (each directory as FIGlet is to be given it).
void ReadFontSettings(AppState& s);

// The most lines the viewers hold, from the viewlines setting: a whole
// number from 1 to kMostViewLines; missing or anything else, 400.
constexpr int kMostViewLines = 1000000;
int viewLinesOf(std::string value);

// The environment's switches into the record: MARQLAB_JOBS and
// MARQLAB_NOCLIPBOARD, read this once.
void ReadEnvironmentSwitches(AppState& s);

// The version and help switches only print: they need no terminal.
bool needsNoTerminal(const std::string& commandTail);

// The whole program on the installed backend: start-up, the command loop and
// every ending. Returns the exit status. Tests call it in-process.
int runMarqueelab(const std::string& commandTail);

} // namespace mql
