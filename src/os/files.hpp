// File names the DOS way on a POSIX file system: matched without regard to
// letter case, backslash accepted as a separator, DOS wildcards.
#pragma once

#include <cstddef>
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

// Whole file, or nothing when it cannot be read. Only a regular file is
// read: a FIFO, a device or a directory is refused without blocking.
std::optional<std::string> readWholeFile(std::string_view path);
// At most the first `limit` bytes of a regular file; `cut` tells whether
// there was more.
std::optional<std::string> readFileStart(std::string_view path, size_t limit, bool* cut = nullptr);
// The end of a regular file: whole when it has at most `limit` bytes, else
// from the first line start within its last `limit` bytes (`cut` set).
std::optional<std::string> readFileTail(std::string_view path, size_t limit, bool& cut);
// Writes (replaces the content of) a regular file; false on failure and for
// anything else standing at the name.
bool writeWholeFile(std::string_view path, std::string_view bytes);
// Adds to the end of a regular file, creating it; false on failure.
bool appendToFile(std::string_view path, std::string_view bytes);
// Creates a file that must be new (O_EXCL): an existing one, in any letter
// case, is never replaced. False on failure.
bool createNewFile(std::string_view path, std::string_view bytes);
// Opens a regular file for writing (created when missing, emptied or
// appended to) without blocking on what stands at the name: a FIFO, a device
// or a directory is refused (-1, errno set). The descriptor is close-on-exec
// and blocking.
int openForWriting(std::string_view path, bool append);
// A scratch file of the workspace: whatever stands at the name (a link, a
// directory, a planted file) is removed, and the file is made new with
// O_EXCL, never through a link. False on failure.
bool replaceFile(std::string_view path, std::string_view bytes);
// Copies a regular file in pieces (a text copy drops the CR of each CR LF)
// into a new file beside the target, renamed over it once written whole (see
// replaceWithFile): a failed copy leaves the target as it was. A link at the
// target is followed; anything but a regular file there is refused. False on
// failure.
bool copyFile(std::string_view from, std::string_view to, bool textCopy);
// A handle from openForWriting kept open while a command adds to it piece by
// piece (the preview).
bool appendTo(int handle, std::string_view bytes); // false on a failed write
bool closeFile(int handle);                        // false when the last writes failed
// Deletes one file (a link itself, never its target); false when none was there.
bool removeFile(std::string_view path);
// Removes a directory and everything in it without following any symbolic
// link; a link or a file given is removed itself. False when nothing was there.
bool removeTree(std::string_view path);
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

// A symbolic link at `linkPath` to `target`, in place of whatever stood
// there (removed itself, never followed). False when it cannot be made.
bool makeLink(std::string_view target, std::string_view linkPath);

// A new empty file beside `target` (same directory, ".mqlout-", the process
// id, "-" and a name of its own) for
// output that is to replace the target only once it is complete; its path,
// or nothing when it cannot be made.
std::optional<std::string> createFileBeside(std::string_view target);
// Puts the finished file `done` in place of `target` (its permissions taken
// over) when it was written whole: stored without error and not cut short by
// a file system left full. Otherwise `done` is removed, `target` stays as it
// was, and the answer is false.
bool replaceWithFile(std::string_view done, std::string_view target);

// A name between code page 437 and the file system's encoding (UTF-8), for a
// screen without Unicode text; typed names are UTF-8 already. ASCII passes
// unchanged both ways.
std::string fileNameFromScreen(std::string_view cp437);
std::string fileNameForScreen(std::string_view name);

} // namespace mql::os
