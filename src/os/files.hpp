// Reading, writing, copying and removing files, by names as paths.hpp
// resolves them: only regular files are read, and output replaces a file
// only once it is complete.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mql::os {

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
} // namespace mql::os
