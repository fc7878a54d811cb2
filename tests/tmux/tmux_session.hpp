// A real terminal for tests: a detached tmux server on a socket of its own,
// in a private directory, 80x25 unless told otherwise; killed when the
// session goes out of scope and its directory removed (tmux leaves its
// socket behind on kill-server), so nothing stays in the shared tmux
// directory.
// Deadlines here only bound a failure; no test asserts on how long
// anything took.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace mqltest {

struct TmuxResult {
    int status = -1; // exit status of tmux, -1 when it could not run
    std::string out;
};

// Runs a program with the arguments as given (no shell) and collects its output.
inline TmuxResult runProgram(const std::vector<std::string>& argv) {
    TmuxResult r;
    int fds[2];
    if (argv.empty() || pipe(fds) != 0) return r;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 2);
        }
        close(fds[0]);
        close(fds[1]);
        unsetenv("TMUX");
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline TmuxResult runTmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"tmux"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

struct TmuxSession {
    TempDir socketDir{"mqltmux"};
    std::string socket = socketDir / "s";
    std::string target = "t";
    bool started = false;

    // command: argv of the program, run directly in the pane (several
    // words) or through tmux's shell (one word holding a shell command).
    // env: "NAME=value" entries for the pane's environment.
    TmuxSession(const std::string& dir, const std::vector<std::string>& command,
                const std::vector<std::string>& env = {}, int cols = 80, int rows = 25,
                const std::string& term = "tmux-256color") {
        // Options go in before the pane exists, so a program that ends at once
        // still leaves its status behind and starts with the right TERM.
        std::vector<std::string> args = {"-S",
                                         socket,
                                         "-f",
                                         "/dev/null",
                                         "start-server",
                                         ";",
                                         "set-option",
                                         "-g",
                                         "exit-empty",
                                         "off",
                                         ";",
                                         "set-option",
                                         "-g",
                                         "default-terminal",
                                         term,
                                         ";",
                                         "set-option",
                                         "-g",
                                         "remain-on-exit",
                                         "on",
                                         ";",
                                         "set-option",
                                         "-g",
                                         "escape-time",
                                         "0",
                                         ";",
                                         "new-session",
                                         "-d",
                                         "-s",
                                         target,
                                         "-x",
                                         std::to_string(cols),
                                         "-y",
                                         std::to_string(rows),
                                         "-c",
                                         dir};
        args.push_back("-e");
        args.push_back("TERM=" + term);
        for (const auto& e : env) {
            args.push_back("-e");
            args.push_back(e);
        }
        for (const auto& c : command)
            args.push_back(c);
        started = runTmux(args).status == 0;
    }
    ~TmuxSession() { runTmux({"-S", socket, "kill-server"}); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    TmuxResult tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-S", socket});
        return runTmux(args);
    }

    // Keys by tmux name: "M-t", "F1", "C-Home", "Escape", "BSpace", "Enter", "a".
    bool sendKeys(const std::vector<std::string>& names) const {
        std::vector<std::string> args = {"send-keys", "-t", target};
        args.insert(args.end(), names.begin(), names.end());
        return tmux(args).status == 0;
    }
    // Text typed as it is (no key names).
    bool sendText(const std::string& text) const {
        return tmux({"send-keys", "-t", target, "-l", text}).status == 0;
    }
    // Raw bytes, exactly as given: sendBytes("\x1b[<0;5;3M").
    bool sendBytes(const std::string& bytes) const {
        std::vector<std::string> args = {"send-keys", "-t", target, "-H"};
        static const char* hex = "0123456789abcdef";
        for (unsigned char c : bytes)
            args.push_back(std::string{hex[c >> 4], hex[c & 15]});
        return tmux(args).status == 0;
    }
    // A left click at a cell (1-based), as an SGR mouse report press and release.
    bool click(int row, int col) const {
        std::string pos = std::to_string(col) + ";" + std::to_string(row);
        return sendBytes("\x1b[<0;" + pos + "M") && sendBytes("\x1b[<0;" + pos + "m");
    }

    // The pane as text, rows joined by '\n'; withEscapes keeps colours (-e).
    std::string capture(bool withEscapes = false) const {
        std::vector<std::string> args = {"capture-pane", "-p", "-t", target};
        if (withEscapes) args.push_back("-e");
        return tmux(args).out;
    }
    std::string display(const std::string& format) const {
        std::string out = tmux({"display-message", "-p", "-t", target, format}).out;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
    // Process id of the program in the pane (the command itself when run directly).
    pid_t panePid() const { return static_cast<pid_t>(std::atoi(display("#{pane_pid}").c_str())); }
    bool exited() const { return display("#{pane_dead}") == "1"; }
    // Exit status once exited(): 128 + the signal for a death by a signal, -1
    // when tmux never learns it. tmux marks the pane dead when the terminal
    // closes and reaps the program on SIGCHLD, which its utempter handler can
    // swallow (tmux issue 311): the server is reminded with a SIGCHLD of ours.
    int exitStatus(std::chrono::milliseconds deadline = std::chrono::seconds(5)) const {
        std::optional<int> known;
        pid_t server = static_cast<pid_t>(std::atoi(display("#{pid}").c_str()));
        waitUntil(
            [&] {
                std::string status = display("#{pane_dead_status}");
                std::string signal = display("#{pane_dead_signal}");
                if (!status.empty()) known = std::atoi(status.c_str());
                if (!signal.empty()) known = 128 + std::atoi(signal.c_str());
                if (!known && server > 0) kill(server, SIGCHLD);
                return known.has_value();
            },
            deadline);
        return known.value_or(-1);
    }

    // A program's last output can be lost when it is the pane's own process
    // and exits (tmux stops reading the pane). Run it under a shell that then
    // prints "[exit N]" and stays, so its last words and the terminal state
    // after it can be read back.
    static std::vector<std::string> reportingExit(const std::vector<std::string>& command) {
        std::vector<std::string> argv = {"sh", "-c",
                                         "\"$0\" \"$@\"; echo \"[exit $?]\"; exec sleep 3600"};
        argv.insert(argv.end(), command.begin(), command.end());
        return argv;
    }
    // N of the "[exit N]" line that reportingExit prints, once it is there.
    std::optional<int> reportedExit() const {
        std::string text = capture();
        size_t at = text.find("[exit ");
        if (at == std::string::npos) return std::nullopt;
        return std::atoi(text.c_str() + at + 6);
    }
    bool waitForReportedExit(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
        return waitUntil([&] { return reportedExit().has_value(); }, deadline);
    }
    // A child of the pane's process (the program under reportingExit's shell); 0 if none.
    pid_t childPid() const {
        pid_t parent = panePid();
        pid_t found = 0;
        if (DIR* d = opendir("/proc")) {
            while (dirent* e = readdir(d)) {
                pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
                if (pid <= 0) continue;
                std::ifstream f("/proc/" + std::string(e->d_name) + "/stat");
                std::string line;
                std::getline(f, line);
                size_t close = line.rfind(')');
                if (close == std::string::npos) continue;
                std::istringstream rest(line.substr(close + 2));
                char state = 0;
                pid_t ppid = 0;
                rest >> state >> ppid;
                if (ppid == parent) found = pid;
            }
            closedir(d);
        }
        return found;
    }

    // True once the program in the pane has read every key sent so far (the
    // terminal's input queue is empty), false when the deadline passes.
    bool inputTaken(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
        // One more round trip first, so tmux has written what it was sent.
        if (tmux({"list-panes", "-t", target}).status != 0) return false;
        const std::string tty = display("#{pane_tty}");
        return waitUntil(
            [&] {
                int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                if (fd < 0) return false;
                int waiting = -1;
                bool none = ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
                close(fd);
                return none;
            },
            deadline);
    }

    // Polls the pane until text appears; false when the deadline passes.
    bool waitFor(const std::string& text,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
        return waitUntil([&] { return capture().find(text) != std::string::npos; }, deadline);
    }
    bool waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
        return waitUntil([&] { return exited(); }, deadline);
    }
    template <typename Pred> static bool waitUntil(Pred pred, std::chrono::milliseconds deadline) {
        auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            if (pred()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
};

#if defined(MARQLAB_RUN_DIR) && defined(MARQLAB_CMAKE)
// A copy of the ready-to-run directory (the fonts link stays a link) with an
// empty tmp/ inside for TEMP and a home of its own, so a run leaves nothing
// behind anywhere else and finds no fonts of the user's. Its MARQLAB.INI is
// the one scripts/start.sh makes on a fresh clone, made afresh by the same
// rule: a run directory kept from an older build may lack newer settings.
struct RunDirCopy {
    TempDir dir{"mqlrun"};
    RunDirCopy() {
        std::filesystem::copy(MARQLAB_RUN_DIR, dir.path,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
        std::filesystem::create_directory(dir / "tmp");
        std::filesystem::create_directory(dir / "home");
        std::filesystem::remove(dir / "MARQLAB.INI");
        runProgram({MARQLAB_CMAKE, "-DOUT=" + (dir / "MARQLAB.INI"), "-P",
                    std::string(MARQLAB_SOURCE_DIR) + "/scripts/write_ini.cmake"});
        if (!std::filesystem::is_regular_file(dir / "MARQLAB.INI"))
            throw std::runtime_error("scripts/write_ini.cmake made no MARQLAB.INI");
    }
    std::string path() const { return dir.path; }
    std::string operator/(const std::string& name) const { return dir / name; }
    std::string program() const { return dir / "marqlab"; }
    // Keys after the shipped ones (the last line of a key wins); none is left out.
    void addSettings(const std::string& lines) const {
        writeFile(dir / "MARQLAB.INI", readFile(dir / "MARQLAB.INI") + lines);
    }
    // For a TmuxSession's env.
    std::vector<std::string> env() const {
        return {"TEMP=" + (dir / "tmp"), "HOME=" + (dir / "home"),
                "XDG_CONFIG_HOME=" + (dir / "home/.config")};
    }
};
#endif

// True when tmux can be run at all (tests skip otherwise).
// A line without its trailing blanks and carriage return, as a pane shows it.
inline std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// The lines of a text (a pane's capture, FIGlet's output), each trimmed so.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        lines.push_back(rtrim(line));
    return lines;
}

inline bool haveTmux() {
    return runTmux({"-V"}).status == 0;
}

} // namespace mqltest
