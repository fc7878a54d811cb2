// The installed program as a user meets it: started from an empty directory
// with no settings of the user's own, from a `cmake --install` tree and, when
// MARQLAB_DEB names a built package, from that package unpacked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tmux/tmux_session.hpp"

namespace fs = std::filesystem;

namespace {

// Runs a program to its end, its output dropped; true when it exits with 0.
bool runQuietly(std::vector<std::string> argv) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        unsetenv("DESTDIR");
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// From an empty directory, with HOME and XDG_CONFIG_HOME empty: straight to
// the main screen on the installed settings, the documentation found where it
// was installed, the FIGure written where the user works.
void startsFromAnEmptyDirectory(const fs::path& usr) {
    mqltest::TempDir work{"mqlwork"}, home{"mqlhome"}, config{"mqlconfig"}, temp{"mqltemp"};
    const std::string program = (usr / "bin/marqlab").string();
    const std::vector<std::string> env = {"HOME=" + home.path, "XDG_CONFIG_HOME=" + config.path,
                                          "TEMP=" + temp.path, "VISUAL=", "EDITOR="};
    const std::string doc = fs::canonical(usr / "share/doc/marqlab/MARQLAB.TXT").string();
    {
        // Wide enough for the path on one line.
        mqltest::TmuxSession t(work.path, {program, "--version"}, env, 200);
        ASSERT_TRUE(t.started);
        ASSERT_TRUE(t.waitForExit()) << t.capture();
        EXPECT_NE(t.capture().find("   Please see " + doc + " for more info"), std::string::npos)
            << t.capture();
    }
    mqltest::TmuxSession t(work.path, {program}, env);
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.waitFor("Welcome to Marqueelab!")) << t.capture();
    EXPECT_NE(t.capture().find("standard"), std::string::npos) << t.capture();

    t.sendKeys({"F1"});
    ASSERT_TRUE(t.waitFor("Press Ctrl+H now")) << t.capture();
    t.sendKeys({"C-h"});
    ASSERT_TRUE(t.waitFor("Documentation")) << t.capture();
    EXPECT_NE(t.capture().find("MARQUEELAB - an interactive front end for FIGlet"),
              std::string::npos);
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("ESC to quit")) << t.capture();

    t.sendKeys({"M-t"});
    t.sendText("Hi");
    t.sendKeys({"Enter"});
    t.sendKeys({"M-g"});
    ASSERT_TRUE(t.waitFor("FIGure saved as FIGURE.TXT in current directory.")) << t.capture();
    // The installed settings turn the chooser's sample on; it writes nothing.
    t.sendKeys({"M-f"});
    ASSERT_TRUE(t.waitFor(" columns, fits 80 ")) << t.capture();
    ASSERT_TRUE(t.waitFor("Tab filter   F3 duplicates   F2 sample")) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("Font selection cancelled")) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 0);

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work.path))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"FIGURE.TXT"});
    EXPECT_TRUE(fs::is_empty(home.path));
    EXPECT_TRUE(fs::is_empty(config.path));
}

} // namespace

TEST(TmuxInstalled, CmakeInstallTreeStartsAnywhere) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux not installed";
    mqltest::TempDir root{"mqlinstall"};
    ASSERT_TRUE(
        runQuietly({MARQLAB_CMAKE, "--install", MARQLAB_BINARY_DIR, "--prefix", root / "usr"}));
    for (const char* file : {"bin/marqlab-keys", "share/man/man1/marqlab.1",
                             "share/marqlab/MARQLAB.INI", "share/doc/marqlab/copyright"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(root / "usr") / file)) << file;
    startsFromAnEmptyDirectory(root / "usr");
}

TEST(TmuxInstalled, UnpackedPackageStartsAnywhere) {
    const char* deb = std::getenv("MARQLAB_DEB");
    if (!deb || !*deb) GTEST_SKIP() << "MARQLAB_DEB names no package (scripts/package.sh)";
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux not installed";
    mqltest::TempDir root{"mqlunpacked"};
    ASSERT_TRUE(runQuietly({"dpkg-deb", "-x", deb, root.path}));
    startsFromAnEmptyDirectory(root / "usr");
}
