/*
 * Keeps copies that run side by side out of each other's way by two means. A workspace directory
 * is held by a lock on its open descriptor, so the descriptor from holdDirectory is the whole
 * claim: holdsDirectory compares it with the name and releaseDirectory closes it. Scratch files
 * carry no lock: removeEndedScratch reads a process id from the name and asks processRuns whether
 * that process is still there.
 */
#include "os/run_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "os/paths.hpp"

namespace mql::os {

namespace {

std::string joined(std::string_view dir, const std::string& name) {
    std::string p(dir);
    if (!p.empty() && p.back() != '/') p += '/';
    return p + name;
}

} // namespace

int holdDirectory(std::string_view path) {
    std::string p(path);
    // A trailing slash would make the system follow a link at the name in spite of O_NOFOLLOW.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {
    }, named{};
    bool ok = fstat(fd, &held) == 0 && held.st_uid == geteuid() && (held.st_mode & 07777) == 0700 &&
              flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Removed, or replaced, by its last holder between the open and the lock.
    ok = ok && lstat(p.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
    if (!ok) {
        // Closing also gives up the lock, if it was taken.
        close(fd);
        return -1;
    }
    return fd;
}

bool holdsDirectory(int handle, std::string_view path) {
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    struct stat held {
    }, named{};
    return handle >= 0 && fstat(handle, &held) == 0 && lstat(p.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void releaseDirectory(int handle) {
    if (handle >= 0) close(handle);
}

std::optional<std::string> makeUniqueDirectory(std::string_view prefix) {
    std::string name = std::string(prefix) + "XXXXXX";
    if (!mkdtemp(name.data())) return std::nullopt;
    return name;
}

std::vector<std::string> listDirectories(std::string_view dir, std::string_view pattern) {
    std::vector<std::string> found;
    for (const auto& name : directoryEntries(std::string(dir))) {
        struct stat st {};
        if (wildcardMatch(pattern, name) && lstat(joined(dir, name).c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            found.push_back(name);
    }
    return found;
}

int openForReading(std::string_view path) {
    const std::string p = pathForReading(path);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang. Once the file is known to
    // be regular the flag is taken off again.
    int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, O_RDONLY);
    return fd;
}

int currentProcessId() {
    return static_cast<int>(getpid());
}

bool processRuns(int pid) {
    // Signal 0 sends nothing and only tests; ids of 0 and below would address groups of processes.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

void removeEndedScratch(std::string_view dir, std::string_view prefix) {
    for (const auto& name : directoryEntries(std::string(dir))) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        // With prefix "run", "run4711-out" leaves "4711-out": the dash and the first non-digit are
        // both at 4, so the id is 4711. At most nine digits pass, which fit an int.
        if (dash == 0 || dash > 9 || dash == std::string::npos ||
            rest.find_first_not_of("0123456789") != dash)
            continue;
        const int pid = std::atoi(rest.substr(0, dash).c_str());
        if (processRuns(pid)) continue;
        const std::string path = joined(dir, name);
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(path.c_str());
    }
}

} // namespace mql::os
