#include "os/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "os/paths.hpp"

namespace mql::os {

using detail::rememberName;

namespace {

bool writeAll(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// False when the open failed, or any write or the close did.
bool writeAndClose(int fd, std::string_view bytes) {
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    return close(fd) == 0 && ok;
}

// Opening a FIFO or a device could block or act on the device, so what is
// not a regular file is refused before the open and checked again after it.
int openRegular(const std::string& p, int flags) {
    struct stat st {};
    if (stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    int fd = open(p.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = ENXIO;
        return -1;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

int openFileFlags(std::string_view path, int flags) {
    std::string p = pathForWriting(path);
    int fd = openRegular(p, O_WRONLY | O_CREAT | flags);
    if (fd >= 0) rememberName(path, p);
    return fd;
}

bool writeFileFlags(std::string_view path, std::string_view bytes, int flags) {
    return writeAndClose(openFileFlags(path, flags), bytes);
}

// Up to `limit` bytes from the descriptor's position; false on a read error.
bool readUpTo(int fd, size_t limit, std::string& out) {
    char buf[65536];
    while (out.size() < limit) {
        ssize_t n = read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return true;
}

} // namespace

std::optional<std::string> readWholeFile(std::string_view path) {
    return readFileStart(path, std::string::npos);
}

std::optional<std::string> readFileStart(std::string_view path, size_t limit, bool* cut) {
    int fd = openRegular(pathForReading(path), O_RDONLY);
    if (fd < 0) return std::nullopt;
    std::string out;
    bool ok = readUpTo(fd, limit, out);
    if (ok && cut) {
        std::string more;
        ok = readUpTo(fd, 1, more);
        *cut = !more.empty();
    }
    close(fd);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::string> readFileTail(std::string_view path, size_t limit, bool& cut) {
    cut = false;
    int fd = openRegular(pathForReading(path), O_RDONLY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string out;
    bool ok = fstat(fd, &st) == 0;
    if (ok && static_cast<unsigned long long>(st.st_size) > limit) {
        cut = true;
        ok = lseek(fd, st.st_size - static_cast<off_t>(limit), SEEK_SET) >= 0;
    }
    ok = ok && readUpTo(fd, limit, out);
    close(fd);
    if (!ok) return std::nullopt;
    if (cut) {
        size_t lf = out.find('\n');
        if (lf != std::string::npos) out.erase(0, lf + 1);
    }
    return out;
}

bool writeWholeFile(std::string_view path, std::string_view bytes) {
    return writeFileFlags(path, bytes, O_TRUNC);
}

bool appendToFile(std::string_view path, std::string_view bytes) {
    return writeFileFlags(path, bytes, O_APPEND);
}

bool createNewFile(std::string_view path, std::string_view bytes) {
    std::string p = pathForWriting(path);
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) rememberName(path, p);
    return writeAndClose(fd, bytes);
}

int openForWriting(std::string_view path, bool append) {
    return openFileFlags(path, append ? O_APPEND : O_TRUNC);
}

bool replaceFile(std::string_view path, std::string_view bytes) {
    std::string p = pathForWriting(path);
    struct stat st {};
    if (lstat(p.c_str(), &st) == 0) {
        std::error_code ec;
        if (S_ISDIR(st.st_mode))
            std::filesystem::remove_all(p, ec);
        else
            unlink(p.c_str());
    }
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) rememberName(path, p);
    return writeAndClose(fd, bytes);
}

bool copyFile(std::string_view from, std::string_view to, bool textCopy) {
    int in = openRegular(pathForReading(from), O_RDONLY);
    if (in < 0) return false;
    std::string target = pathForWriting(to);
    struct stat a {
    }, b{};
    // Emptying the target first would lose a file copied onto itself.
    if (fstat(in, &a) == 0 && stat(target.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
        close(in);
        return false;
    }
    // A link at the name is written through, as before: its file is replaced.
    if (lstat(target.c_str(), &b) == 0 && S_ISLNK(b.st_mode)) {
        std::error_code ec;
        auto real = std::filesystem::canonical(target, ec);
        if (!ec) target = real.string();
    }
    // Written beside and renamed over: a copy that fails (a full disk)
    // leaves the old file as it was.
    std::optional<std::string> temp;
    if (stat(target.c_str(), &b) != 0 || S_ISREG(b.st_mode)) temp = createFileBeside(target);
    int out = temp ? open(temp->c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (out < 0) {
        if (temp) unlink(temp->c_str());
        close(in);
        return false;
    }
    bool ok = true, heldCr = false;
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        std::string_view chunk(buf, static_cast<size_t>(n));
        if (!textCopy) {
            ok = writeAll(out, chunk);
        } else {
            // A CR at the end of one piece waits to see whether LF follows.
            std::string text;
            for (char c : chunk) {
                if (heldCr && c != '\n') text += '\r';
                heldCr = c == '\r';
                if (!heldCr) text += c;
            }
            ok = writeAll(out, text);
        }
        if (!ok) break;
    }
    if (ok && heldCr) ok = writeAll(out, "\r");
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) {
        unlink(temp->c_str());
        return false;
    }
    if (!replaceWithFile(*temp, target)) return false;
    rememberName(to, target);
    return true;
}

bool appendTo(int handle, std::string_view bytes) {
    return handle >= 0 && writeAll(handle, bytes);
}

bool closeFile(int handle) {
    return handle >= 0 && close(handle) == 0;
}

bool removeFile(std::string_view path) {
    auto p = findPath(path);
    if (!p) return false;
    struct stat st {};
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

bool makeLink(std::string_view target, std::string_view linkPath) {
    const std::string t(target), l = toPosixSeparators(linkPath);
    struct stat st {};
    if (lstat(l.c_str(), &st) == 0) {
        std::error_code ec;
        if (S_ISDIR(st.st_mode))
            std::filesystem::remove_all(l, ec);
        else
            unlink(l.c_str());
    }
    if (symlink(t.c_str(), l.c_str()) != 0) return false;
    rememberName(linkPath, l);
    return true;
}

std::optional<std::string> createFileBeside(std::string_view target) {
    std::string p = pathForWriting(target);
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    // The owner's process id in the name: a later start removes only the
    // leftovers of copies that have ended.
    std::string name = dir + ".mqlout-" + std::to_string(getpid()) + "-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return std::nullopt;
    close(fd);
    return name;
}

bool replaceWithFile(std::string_view done, std::string_view target) {
    std::string d(done);
    std::string t = pathForWriting(target);
    int fd = open(d.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    struct statvfs vfs {};
    bool ok = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fsync(fd) == 0 &&
              fstatvfs(fd, &vfs) == 0;
    // A writer that ignores its write errors (FIGlet on a full disk) leaves
    // the file system without a free block behind: the output was cut short.
    if (ok) ok = (geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail) > 0;
    struct stat old {};
    if (ok && stat(t.c_str(), &old) == 0) {
        ok = S_ISREG(old.st_mode);
        if (ok) fchmod(fd, old.st_mode & 07777);
    } else if (ok) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (fd >= 0) close(fd);
    if (ok) ok = rename(d.c_str(), t.c_str()) == 0;
    if (!ok) unlink(d.c_str());
    return ok;
}

} // namespace mql::os
