/*
 * Turns a name written with either separator and in any ASCII letter case into the path that
 * stands on disk, and lists, tests and stamps files through that lookup. findPath tries the name
 * as spelt, then the names recorded by rememberName, then directory listings; pathForReading and
 * pathForWriting add an answer for names that are not there. Two static containers carry state
 * between calls, without a lock: the map of made names and the list of own directories, which lets
 * a lookup end without a listing. The private-directory functions bypass the lookup and take their
 * path as spelt, apart from separators.
 */
#include "os/paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "pc/code_page.hpp"
#include "pc/screen.hpp"

namespace mql::os {

namespace {

// Only A to Z change, whatever the locale. The bytes of a UTF-8 letter outside ASCII pass through,
// so two names that differ in the case of such a letter stay different names.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// lstat makes a link whose target is gone count as existing, so callers can still find the link
// itself, for instance to remove it.
bool existsNoFollow(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that is `name` in another letter case. Where several
// are, the first in byte order, so the answer does not hang on listing order.
std::optional<std::string> entryIgnoringCase(const std::string& dir, const std::string& name) {
    auto names = directoryEntries(dir);
    // With README and readme both there, ReadMe gives README: capitals come before small letters
    // in byte order.
    std::sort(names.begin(), names.end());
    auto hit = std::find_if(names.begin(), names.end(),
                            [&](const std::string& n) { return sameIgnoringCase(n, name); });
    if (hit == names.end()) return std::nullopt;
    return *hit;
}

std::vector<std::string> splitComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes path.size() so that the last part, which has no slash after it, is
    // handled like the others. Empty parts are dropped: "/a//b/" gives "a" and "b", and the caller
    // must keep track of the leading and trailing slash itself.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Names made by this program, by directory as written and lower-case name.
std::unordered_map<std::string, std::string>& madeNames() {
    static std::unordered_map<std::string, std::string> names;
    return names;
}

// Only the last name is lowered: "Dir/File.TXT" gives "Dir/file.txt". The same directory in
// another spelling therefore makes another key, and the lookup falls through to the listings.
std::string madeKey(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t at = slash == std::string::npos ? 0 : slash + 1;
    std::string key = path;
    for (size_t i = at; i < key.size(); ++i)
        key[i] = lowerAscii(key[i]);
    return key;
}

// Private directories this program made (the workspace): every name in them
// is one the program spells itself, so a name not there as spelt, nor as
// made, is not there at all, and no listing is needed to tell.
std::vector<std::string>& ownDirectories() {
    static std::vector<std::string> dirs;
    return dirs;
}

// Compares the immediate parent, byte for byte. With "w" registered, "w/a" is inside but "w/sub/a"
// is not, because its parent is "w/sub".
bool inOwnDirectory(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    auto& dirs = ownDirectories();
    return std::find(dirs.begin(), dirs.end(), std::string_view(path).substr(0, slash)) !=
           dirs.end();
}

std::string withoutTrailingSlashes(std::string_view path) {
    std::string p = toPosixSeparators(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

} // namespace

void detail::rememberName(std::string_view given, const std::string& onDisk) {
    std::string g = toPosixSeparators(given);
    // A path that ends in a separator has no last name to key by.
    if (g.empty() || g.back() == '/') return;
    madeNames()[madeKey(g)] = onDisk;
}

bool nameLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Names equal but for case still get a fixed order, so a sorted listing does not depend on the
    // order readdir gave.
    return a < b;
}

std::vector<std::string> directoryEntries(const std::string& dir) {
    std::vector<std::string> names;
    // An empty name means the current directory; findPath relies on this when it looks up the
    // first part of a relative path. A directory that cannot be opened gives the same empty list
    // as one without entries.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
    }
    closedir(d);
    return names;
}

std::string toPosixSeparators(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::optional<std::string> findPath(std::string_view path) {
    std::string p = toPosixSeparators(path);
    if (p.empty()) return std::nullopt;
    // The exact spelling goes first, so it wins over an entry that differs only in case.
    if (existsNoFollow(p)) return p;
    if (auto made = madeNames().find(madeKey(p)); made != madeNames().end()) {
        if (existsNoFollow(made->second)) return made->second;
        // The remembered file is gone. Its record is dropped and the search goes on, since another
        // spelling may stand there now.
        madeNames().erase(made);
    }
    if (inOwnDirectory(p)) return std::nullopt;
    // Usually the directories are spelt as on disk: then only the last name
    // needs a listing, the same answer as the walk below gives.
    if (size_t slash = p.rfind('/'); slash != std::string::npos && slash > 0 &&
                                     slash + 1 < p.size() && existsNoFollow(p.substr(0, slash))) {
        const std::string last = p.substr(slash + 1);
        if (last == "." || last == "..") return std::nullopt;
        auto hit = entryIgnoringCase(p.substr(0, slash), last);
        if (!hit) return std::nullopt;
        return p.substr(0, slash + 1) + *hit;
    }
    // found holds the part resolved so far, with its slash. For "docs/SUB/a.txt" stored as
    // "Docs/sub/a.txt" it grows from "" to "Docs/", "Docs/sub/" and "Docs/sub/a.txt/", and the
    // last slash is taken off after the loop.
    std::string found = p[0] == '/' ? "/" : "";
    for (const auto& part : splitComponents(p)) {
        std::string exact = found + part;
        if (part == "." || part == ".." || existsNoFollow(exact)) {
            found = exact + "/";
            continue;
        }
        auto hit = entryIgnoringCase(found, part);
        if (!hit) return std::nullopt;
        found += *hit + "/";
    }
    // The size test keeps the root "/" whole. As p is not empty, found has at least one character
    // here and back() below is defined.
    if (found.size() > 1) found.pop_back();
    // A trailing separator asked for a directory: keep it.
    if (p.back() == '/' && found.back() != '/') found += '/';
    return found;
}

std::string pathForReading(std::string_view path) {
    if (auto f = findPath(path)) return *f;
    // A name not found is handed back anyway, so that the caller's own open or stat fails on it.
    return toPosixSeparators(path);
}

std::string pathForWriting(std::string_view path) {
    std::string p = toPosixSeparators(path);
    // An existing entry in another letter case is written to, instead of a second file being made
    // beside it.
    if (auto f = findPath(p)) return *f;
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return p;
    std::string dir = p.substr(0, slash);
    if (dir.empty()) return p; // in the root
    auto d = findPath(dir);
    // Only the directory takes its spelling from disk; the new name keeps the case it was given.
    // "docs\New.txt" with "Docs" on disk gives "Docs/New.txt". A missing directory is not made.
    return d ? *d + p.substr(slash) : p;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // DOS: "NAME.*" also matches a name without an extension, so "*.*" matches all.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos &&
        wildcardMatch(pattern.substr(0, pattern.size() - 2), name))
        return true;
    // starP is the latest star and starN the place in the name where the text after that star is
    // being tried. Going back to the latest star alone is enough, which keeps the search from
    // branching.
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
            // Mismatch: the star takes one more character and the rest is tried again. For "a*c"
            // and "abcc" the star first takes nothing, then "b", then "bc", after which the final
            // "c" ends both.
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
    // A plain name there as spelt is the answer: no listing for it.
    if (!pattern.empty() && pattern.find_first_of("*?/") == std::string_view::npos &&
        pattern != "." && pattern != "..") {
        struct stat st {};
        std::string exact = d + "/" + std::string(pattern);
        if (stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // Answered in the pattern's own spelling; siblings that differ only in case are not
            // added, although the listing below would match them.
            out.emplace_back(pattern);
            return out;
        }
    }
    DIR* listing = opendir(d.c_str());
    if (!listing) return out;
    while (dirent* e = readdir(listing)) {
        std::string n = e->d_name;
        if (n == "." || n == ".." || !wildcardMatch(pattern, n)) continue;
        // The listing's own type answers for most entries; a link or an
        // unknown type is looked at (a link to a file counts as the file).
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = stat((d + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) out.push_back(std::move(n));
    }
    closedir(listing);
    if (sorted) std::sort(out.begin(), out.end(), nameLess);
    return out;
}

bool isRegularFile(std::string_view path) {
    struct stat st {};
    return stat(pathForReading(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileStamp> fileStamp(std::string_view path) {
    struct stat st {};
    if (stat(pathForReading(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileStamp f;
    f.device = static_cast<unsigned long long>(st.st_dev);
    f.inode = static_cast<unsigned long long>(st.st_ino);
    f.size = static_cast<unsigned long long>(st.st_size);
    // Widened before multiplying, so the product is formed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    f.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The change time also moves when permissions change or the modification time is set back, so
    // the stamp differs even if size and modification time agree.
    f.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return f;
}

bool isDirectory(std::string_view path) {
    struct stat st {};
    return stat(pathForReading(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Inode numbers repeat across file systems, so the device must match too. Links are followed, and
// the paths are used as spelt; a missing file equals nothing, itself included.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {};
    struct stat y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

std::string currentDirectory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

std::string executableDirectory() {
    // Linux names the running program's file here, links resolved.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool changeDirectory(std::string_view path) {
    return chdir(pathForReading(path).c_str()) == 0;
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one give the same answer.
    return v ? std::string(v) : std::string();
}

bool isNulDevice(std::string_view name) {
    // One trailing colon is allowed: "nul:" is the device, while "NUL.txt" is not.
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return sameIgnoringCase(name, "NUL");
}

bool isPrivateDirectory(std::string_view path) {
    std::string p = withoutTrailingSlashes(path);
    struct stat st {};
    // lstat refuses a link even when it leads to a suitable directory. The mask includes the
    // set-id and sticky bits, so a mode of 01700 fails as well.
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

bool makePrivateDirectory(std::string_view path) {
    std::string p = withoutTrailingSlashes(path);
    if (mkdir(p.c_str(), 0700) == 0) {
        // The umask may have taken the owner's bits too.
        chmod(p.c_str(), 0700);
    } else if (errno != EEXIST) {
        return false;
    }
    // Reached for a directory that already existed too, so owner and mode are tested before it is
    // accepted.
    if (!isPrivateDirectory(p)) return false;
    auto& dirs = ownDirectories();
    // Stored without a trailing slash, the form inOwnDirectory cuts from a path. From here on,
    // names directly inside are found only as spelt or as remembered.
    if (std::find(dirs.begin(), dirs.end(), p) == dirs.end()) dirs.push_back(p);
    return true;
}

bool emptyPrivateDirectory(std::string_view path) {
    std::string p = withoutTrailingSlashes(path);
    if (!isPrivateDirectory(p)) return false;
    bool ok = true;
    for (const auto& name : directoryEntries(p)) {
        std::error_code ec;
        std::filesystem::remove_all(p + "/" + name, ec);
        // One entry that cannot be removed does not stop the others; the directory itself stays.
        if (ec) ok = false;
    }
    return ok;
}

bool removePrivateDirectory(std::string_view path) {
    std::string p = withoutTrailingSlashes(path);
    if (p == "/" || !isPrivateDirectory(p)) return false;
    auto& dirs = ownDirectories();
    // Taken off the list before the removal, so a directory found at this name later is searched
    // by listing again. Remembered names inside may stay in the map; findPath drops each when it
    // next finds it gone.
    dirs.erase(std::remove(dirs.begin(), dirs.end(), p), dirs.end());
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
    return !ec;
}

std::string fileNameFromScreen(std::string_view cp437) {
    std::string out;
    // ASCII bytes are kept as they are; only the upper half goes through the code page, where one
    // screen byte becomes several bytes of UTF-8.
    for (char c : cp437)
        out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : pc::cp437ToUtf8({&c, 1});
    return out;
}

std::string fileNameForScreen(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        pc::Utf8Char u = pc::decodeUtf8(name.substr(i));
        if (u.status == pc::Utf8Char::Whole && u.cp < 0x80) {
            out += name[i++];
            continue;
        }
        bool whole = u.status == pc::Utf8Char::Whole;
        // Anything that does not come out in the upper half counts as having no spelling, so the 0
        // used for a malformed byte ends as '?' too.
        uint8_t ch = whole ? pc::unicodeToCp437(u.cp) : 0;
        // A name the screen cannot spell shows a '?' for each such character.
        out += ch >= 0x80 ? static_cast<char>(ch) : '?';
        // A whole character is skipped at its full length and gives one '?', however many bytes it
        // has; a malformed sequence advances by one byte, and decoding starts afresh at the next.
        i += whole ? u.length : 1;
    }
    return out;
}

} // namespace mql::os
