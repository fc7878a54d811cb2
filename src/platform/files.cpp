/*
 * Lets DOS-style paths work on a POSIX file system: backslashes become slashes, and a component
 * that does not exist as spelled is looked up again without regard to case. Reading, writing,
 * removing and the file type checks all resolve names through findPath, so they agree on which
 * file a name means; makePrivateDirectory takes its path as spelled. Failures show in the return
 * value as false, nullopt or something empty.
 */
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace mql::platform {

namespace {

// Folds A-Z only, whatever the locale; bytes of 0x80 and above must match exactly.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Name order without regard to case; ties broken by the bytes so the order is total.
bool nameLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool existsNoFollow(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> directoryEntries(const std::string& dir) {
    std::vector<std::string> names;
    // An empty name means the current directory: findPath passes it for the first component of a
    // relative path.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
    }
    closedir(d);
    return names;
}

std::vector<std::string> splitComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        // Empty pieces are dropped, so "/a//b/" gives "a" and "b"; the caller handles the leading
        // and trailing slash.
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The flags choose between replacing (O_TRUNC) and adding (O_APPEND). On failure the file may
// already be emptied or hold part of the bytes.
bool writeFileFlags(std::string_view path, std::string_view bytes, int flags) {
    std::string p = pathForWriting(path);
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // write may take fewer bytes than asked, so the loop goes on from done. A result of 0
        // counts as failure, or the loop could spin without progress.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // close can report a write error that came late, so its result counts too.
    if (close(fd) != 0) ok = false;
    return ok;
}

} // namespace

std::string toPosixSeparators(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The exact spelling wins. Otherwise the path is rebuilt part by part: with docs/readme.txt on
// disk, "DOCS\ReadMe.txt" grows from "docs/" to "docs/readme.txt/" and then loses the last slash.
std::optional<std::string> findPath(std::string_view path) {
    std::string p = toPosixSeparators(path);
    if (p.empty()) return std::nullopt;
    if (existsNoFollow(p)) return p;
    // From here on found is empty or ends in '/', so a component can be appended directly.
    std::string found = p[0] == '/' ? "/" : "";
    for (const auto& part : splitComponents(p)) {
        std::string exact = found + part;
        if (part == "." || part == ".." || existsNoFollow(exact)) {
            found = exact + "/";
            continue;
        }
        auto names = directoryEntries(found);
        // readdir gives no fixed order. Sorting by bytes makes the choice among names that differ
        // only in case repeatable: "FILE" is taken before "file".
        std::sort(names.begin(), names.end());
        auto hit = std::find_if(names.begin(), names.end(),
                                [&](const std::string& n) { return sameIgnoringCase(n, part); });
        if (hit == names.end()) return std::nullopt;
        found += *hit + "/";
    }
    if (found.size() > 1) found.pop_back();
    // A trailing separator asked for a directory: keep it.
    if (p.back() == '/' && found.back() != '/') found += '/';
    return found;
}

std::string pathForReading(std::string_view path) {
    if (auto f = findPath(path)) return *f;
    // An unknown path goes back with its slashes converted, so the caller's own open or stat
    // reports the failure.
    return toPosixSeparators(path);
}

// An existing file is reused whatever its case, so no second one appears beside it. For a new file
// only the directory is resolved: "OUT\New.txt" becomes "out/New.txt" when out exists.
std::string pathForWriting(std::string_view path) {
    std::string p = toPosixSeparators(path);
    if (auto f = findPath(p)) return *f;
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return p;
    std::string dir = p.substr(0, slash);
    if (dir.empty()) return p; // in the root
    auto d = findPath(dir);
    return d ? *d + p.substr(slash) : p;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // DOS: "NAME.*" also matches a name without an extension, so "*.*" matches all.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos &&
        wildcardMatch(pattern.substr(0, pattern.size() - 2), name))
        return true;
    // On a mismatch the last '*' takes one more character and matching resumes behind it. "a*c" on
    // "abcc": the star first takes nothing, then "b", then "bc", and the final "c" matches.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' ||
             (pattern[p] != '*' && lowerAscii(pattern[p]) == lowerAscii(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> listFiles(std::string_view dir, std::string_view pattern, bool sorted) {
    std::string d = dir.empty() ? std::string(".") : pathForReading(dir);
    std::vector<std::string> out;
    for (auto& n : directoryEntries(d)) {
        if (!wildcardMatch(pattern, n)) continue;
        struct stat st {};
        // stat follows links, so a link to a regular file is listed. The names come back without
        // the directory.
        if (stat((d + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(n);
    }
    if (sorted) std::sort(out.begin(), out.end(), nameLess);
    return out;
}

bool isRegularFile(std::string_view path) {
    struct stat st {};
    return stat(pathForReading(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(std::string_view path) {
    struct stat st {};
    return stat(pathForReading(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentDirectory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

bool changeDirectory(std::string_view path) {
    return chdir(pathForReading(path).c_str()) == 0;
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool isNulDevice(std::string_view name) {
    // "nul" and "NUL:" match; "NUL.TXT" does not.
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return sameIgnoringCase(name, "NUL");
}

std::optional<std::string> readWholeFile(std::string_view path) {
    // npos is the largest size_t, so the limit does not cut the file.
    return readFileStart(path, std::string::npos);
}

std::optional<std::string> readFileStart(std::string_view path, size_t limit) {
    std::string p = pathForReading(path);
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    while (out.size() < limit) {
        // The last read is cut to the limit: with 70000 and full reads, 65536 bytes come first and
        // then at most 4464.
        ssize_t n = read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            // An error midway drops what was read, so a shortened text never passes for the file.
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return out;
}

bool writeWholeFile(std::string_view path, std::string_view bytes) {
    return writeFileFlags(path, bytes, O_TRUNC);
}

bool appendToFile(std::string_view path, std::string_view bytes) {
    return writeFileFlags(path, bytes, O_APPEND);
}

bool removeFile(std::string_view path) {
    auto p = findPath(path);
    if (!p) return false;
    struct stat st {};
    // Directories are refused; a link is removed itself, even one that points to a directory.
    if (lstat(p->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(p->c_str()) == 0;
}

bool removeTree(std::string_view path) {
    auto p = findPath(path);
    if (!p) return false;
    struct stat st {};
    if (lstat(p->c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return unlink(p->c_str()) == 0;
    // remove_all looks at each entry without following it: a link inside is
    // removed itself and its target stays.
    std::error_code ec;
    std::filesystem::remove_all(*p, ec);
    return !ec;
}

bool makePrivateDirectory(std::string_view path) {
    std::string p = toPosixSeparators(path);
    // A directory already there is accepted, but must pass the checks below. Parents are not
    // created.
    if (mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return false;
    // lstat does not follow links, so a link to a directory is refused, as is a directory of
    // another user.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // The umask may have cut mkdir's mode, and an older directory may be wider: 0755 is set to
    // 0700 here.
    return (st.st_mode & 07777) == 0700 || chmod(p.c_str(), 0700) == 0;
}

} // namespace mql::platform
