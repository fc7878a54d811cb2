// The temporary workspace, and the probes: each asks the system directly.
#pragma once

#include <string>

#include "core/app_state.hpp"
#include "shell/command_line.hpp"

namespace mql {

// The workspace, made again when a second copy on the same TEMP removed it
// at its end. When it is gone for good (a file at its name, or another copy
// holding it) the run goes on in a private mqltemp-XXXXXX beside it, silently,
// its font links made again; another copy's directory is never touched.
// False when no workspace can be had.
bool EnsureWorkspace(AppState& s);
// The links in the workspace through which FIGlet reaches the fonts listed in
// another letter case (the catalogue's `linked`), made and pointed to.
void LinkCatalogueFonts(AppState& s);
// The first file name DIR /b gives for the name (a path, wildcards); empty
// when nothing matches.
std::string ProbeFile(const std::string& name);
std::string CaptureCurrentDirectory(const AppState& s);
// FIGlet's answer to the arguments, kept in memory: its first item, or with
// `wholeLine` its first line as it is (a directory name may hold commas and
// quotes). A FIGlet that answers without end is cut off, one that never
// finishes is stopped. Its complaints go onto the screen.
std::string QueryFiglet(const AppState& s, const std::string& arguments, bool wholeLine = false);
void PrepareWorkspace(AppState& s);
void RemoveWorkspace(const AppState& s);

// Removes the workspace, resets the colours, prints an empty line, ends (0).
[[noreturn]] void EndRun(AppState& s);

} // namespace mql
