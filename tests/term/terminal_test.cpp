// The terminal backend on a pseudo-terminal of the test's own, in a child
// process: what it leaves on the terminal when the program dies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "pc/backend.hpp"
#include "pc/screen.hpp"
#include "term/terminal.hpp"

namespace {

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// std::terminate, as an exception that escapes everything calls it: the
// terminal is given back first, so the runtime's last words are readable on
// it, and the program dies of SIGABRT.
TEST(TerminalBackend, TerminateRestoresTheTerminalBeforeTheRuntimeSpeaks) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &size);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        for (int fd = 0; fd < 3; ++fd)
            dup2(slave, fd);
        close(master);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("MARQLAB_NOMOUSE");
        std::string problem;
        auto terminal = mql::term::makeTerminalBackend(problem);
        if (!terminal) _exit(99);
        mql::pc::installBackend(std::move(terminal));
        mql::pc::clearScreen();
        mql::pc::print("full screen");
        mql::pc::showScreen();
        try {
            throw std::runtime_error("escaped everything");
        } catch (...) {
            std::terminate();
        }
    }

    std::string out;
    int status = 0;
    bool ended = false;
    for (int quiet = 0; quiet < 100;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
                continue;
            }
        }
        if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
        if (ended) break;
        ++quiet;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    termios after{};
    tcgetattr(slave, &after);
    close(slave);
    close(master);

    ASSERT_TRUE(ended) << out;
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_TRUE(sameModes(after, before));
    std::size_t fullScreen = out.rfind("\x1b[?1000h");
    ASSERT_NE(fullScreen, std::string::npos) << out;
    // Pastes arrive bracketed, so the line can drop what it cannot take.
    EXPECT_NE(out.find("\x1b[?2004h"), std::string::npos) << out;
    std::size_t words = out.find("terminate called");
    ASSERT_NE(words, std::string::npos) << out;
    for (const char* back : {"\x1b[?1000l", "\x1b[?2004l", "\x1b[?25h", "\x1b[?1049l"}) {
        std::size_t at = out.find(back, fullScreen);
        EXPECT_LT(at, words) << back << "\n" << out;
    }
}

} // namespace
