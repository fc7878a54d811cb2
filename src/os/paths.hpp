// File names the DOS way on a POSIX file system: matched without regard to
// letter case, backslash accepted as a separator, DOS wildcards; the
// directories and the private directory. Reading and writing: files.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql::os {

// Backslashes become '/'.
std::string toPosixSeparators(std::string_view path);
// Looks the path up component by component: an exact match wins, else the
// first case-insensitive match in name order. Answers the on-disk spelling,
// or nothing when some component does not exist. In a private directory made
// by makePrivateDirectory only the name as spelt, or as this program made
// it, is looked for: every name there is the program's own.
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
// A pattern without wildcards naming a file there as spelt answers that name.
std::vector<std::string> listFiles(std::string_view dir, std::string_view pattern, bool sorted);
// Every name in `dir` (the current directory when empty) but "." and "..",
// in directory order; none when it cannot be read.
std::vector<std::string> directoryEntries(const std::string& dir);
// Name order without regard to case, as DIR sorts; ties broken by the bytes
// so the order is total.
bool nameLess(const std::string& a, const std::string& b);
bool isRegularFile(std::string_view path);
// What tells one state of a file from another without its bytes.
struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file (followed through links); nothing for anything else.
std::optional<FileStamp> fileStamp(std::string_view path);
bool isDirectory(std::string_view path);
// Both names, exactly as given, lead to one existing file.
bool sameFile(const std::string& a, const std::string& b);

std::string currentDirectory();
bool changeDirectory(std::string_view path);
// The directory holding the running program's file; empty when unknown.
std::string executableDirectory();
// Environment variable, empty when unset.
std::string environment(const char* name);

// DOS's null device "NUL" (any case, with or without the colon).
bool isNulDevice(std::string_view name);

// A private directory: exactly this name, a real directory (not a link),
// owned by this user, mode 0700.
bool isPrivateDirectory(std::string_view path);
// The private directory: created with mode 0700, or an existing one accepted
// only when it is private already.
bool makePrivateDirectory(std::string_view path);
// Removes everything inside a private directory (links themselves, never
// their targets); false when it is not one.
bool emptyPrivateDirectory(std::string_view path);
// Removes a private directory at exactly this path with all it holds; a
// directory that is not private, or another spelling of the name, stays.
bool removePrivateDirectory(std::string_view path);

// A name between code page 437 and the file system's encoding (UTF-8), for a
// screen without Unicode text; typed names are UTF-8 already. ASCII passes
// unchanged both ways.
std::string fileNameFromScreen(std::string_view cp437);
std::string fileNameForScreen(std::string_view name);

namespace detail {
// The on-disk spelling of a file this program made (by the writers of
// files.cpp), so a later lookup in another letter case costs one stat instead
// of a listing.
void rememberName(std::string_view given, const std::string& onDisk);
} // namespace detail

} // namespace mql::os
