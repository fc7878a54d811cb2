// What one running copy holds so that another copy beside it leaves it
// alone: its workspace (a lock on the directory) and its scratch output
// (named with its process id).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql::os {

// Takes hold of a private directory for as long as the handle stays open
// (close-on-exec, so no child keeps it): -1 when another holder has it, when
// it is not private, or when the name no longer leads to it.
int holdDirectory(std::string_view path);
void releaseDirectory(int handle);
// The handle holds the directory that is at the path now.
bool holdsDirectory(int handle, std::string_view path);
// A new private directory: `prefix` and six characters of its own.
std::optional<std::string> makeUniqueDirectory(std::string_view prefix);
// The real directories (no links) in `dir` whose names match the DOS pattern.
std::vector<std::string> listDirectories(std::string_view dir, std::string_view pattern);

// Opens a regular file for reading (close-on-exec), without blocking on
// what else may stand at the name: -1 when it cannot be had.
int openForReading(std::string_view path);

int currentProcessId();
// Whether a process of that id runs (one of another user's counts).
bool processRuns(int pid);
// Removes the regular files of this user in `dir` named `prefix` + a process
// id + "-" + anything, for ids of processes that have ended.
void removeEndedScratch(std::string_view dir, std::string_view prefix);

} // namespace mql::os
