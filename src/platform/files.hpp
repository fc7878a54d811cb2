// File names the DOS way on a POSIX file system: matched without regard to
// letter case, backslash accepted as a separator, DOS wildcards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql::platform {

// Backslashes become '/'.
std::string toPosixSeparators(std::string_view path);
// Looks the path up component by component: an exact match wins, else the
// first case-insensitive match in name order. Answers the on-disk spelling,
// or nothing when some component does not exist.
std::optional<std::string> findPath(std::string_view path);
// The name to open for reading: the on-disk spelling when found, else the
// path as given (with '/' separators), so the open fails normally.
std::string pathForReading(std::string_view path);
// The name to write: an existing file in another letter case is that file;
// otherwise the directories are looked up and the last component kept as given.
std::string pathForWriting(std::string_view path);
// DOS wildcard match of one name, without regard to case: '*' any run, '?' one character.
bool wildcardMatch(std::string_view pattern, std::string_view name);
// Bare names of the regular files in `dir` that match `pattern`
// (directory order unless sorted: then by name without regard to case).
std::vector<std::string> listFiles(std::string_view dir, std::string_view pattern, bool sorted);
bool isRegularFile(std::string_view path);
bool isDirectory(std::string_view path);

std::string currentDirectory();
bool changeDirectory(std::string_view path);
// Environment variable, empty when unset.
std::string environment(const char* name);

// DOS's null device "NUL" (any case, with or without the colon).
bool isNulDevice(std::string_view name);

// Whole file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(std::string_view path);
// At most `limit` bytes from the start of a file, or nothing when it cannot be read.
std::optional<std::string> readFileStart(std::string_view path, size_t limit);
// Writes (replaces) a file; false on failure.
bool writeWholeFile(std::string_view path, std::string_view bytes);
// Adds to the end of a file, creating it; false on failure.
bool appendToFile(std::string_view path, std::string_view bytes);
// Deletes one file (a link itself, never its target); false when none was there.
bool removeFile(std::string_view path);
// Removes a directory and everything in it without following any symbolic
// link; a link or a file given is removed itself. False when nothing was there.
bool removeTree(std::string_view path);
// The private directory: created with mode 0700, or an existing one accepted
// only when it is a real directory owned by this user (then made 0700).
bool makePrivateDirectory(std::string_view path);

} // namespace mql::platform
