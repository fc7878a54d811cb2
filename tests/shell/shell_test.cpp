#include <gtest/gtest.h>

#include <fcntl.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include "os/paths.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using mql::pc::installHeadless;
using mqltest::Home;
using mqltest::TempDir;
namespace fs = std::filesystem;

namespace {

const char* const kBaseVariables[] = {"TEMP", "TMP", "TMPDIR", "XDG_RUNTIME_DIR"};

void clearWorkspaceVariables() {
    for (const char* v : kBaseVariables)
        unsetenv(v);
}

// Tests move the workspace variables and the current directory about; the
// next test finds them as they were.
struct Shell : ::testing::Test {
    mqltest::SavedEnvironment environment{kBaseVariables};
    std::string cwd = mqltest::startingDirectory();
    void TearDown() override { fs::current_path(cwd); }
};

} // namespace

TEST_F(Shell, AnswerItems) {
    TempDir t;
    struct Case {
        const char* content;
        std::string first;
        std::vector<std::string> all;
    } cases[] = {
        {"", "", {}},
        {"\n", "", {""}},
        {"\r\nsecond\r\n", "", {"", "second"}},
        {"plain", "plain", {"plain"}},
        {"   lead, two ,three\n", "lead", {"lead", "two ", "three"}},
        {"trail  \nnext", "trail  ", {"trail  ", "next"}},
        {"dos\r\nline\r\n", "dos", {"dos", "line"}},
        {"\"a, quoted\" junk,b\n", "a, quoted", {"a, quoted", "b"}},
        {"  \"open to the end", "open to the end", {"open to the end"}},
        {"a,\nb", "a", {"a", "", "b"}},
        {"fonts=fonts\nfiglet=figlet.exe\n", "fonts=fonts", {"fonts=fonts", "figlet=figlet.exe"}},
        {"lone\rcr", "lone", {"lone", "cr"}},
    };
    for (const auto& c : cases) {
        mqltest::writeFile(t / "answer", c.content);
        EXPECT_EQ(FirstItemOf(c.content), c.first) << c.content;
        EXPECT_EQ(ReadItems(t / "answer"), c.all) << c.content;
    }
    EXPECT_TRUE(ReadItems(t / "missing").empty());
    mqltest::writeFile(t / "UPPER.TMP", "x");
    EXPECT_EQ(ReadItems(t / "upper.tmp"), std::vector<std::string>{"x"});
}

TEST_F(Shell, ProbeFile) {
    installHeadless();
    Home home;
    AppState s = mqltest::startedState(home);
    mqltest::writeFile(home / "FIGURE.TXT", "x");
    fs::create_directory(home / "Sub");
    mqltest::writeFile(home / "Sub/b.flf", "x");
    mqltest::writeFile(home / "Sub/A.FLF", "x");
    pc::clearScreen();

    EXPECT_EQ(ProbeFile("figure.txt"), "FIGURE.TXT");
    EXPECT_EQ(ProbeFile("nothing.txt"), ""); // not the earlier answer
    EXPECT_EQ(ProbeFile("MARQLAB.INI"), "MARQLAB.INI");
    EXPECT_EQ(ProbeFile("sub\\a.flf"), "A.FLF");
    std::string wild = ProbeFile("SUB/*.flf");
    EXPECT_TRUE(wild == "A.FLF" || wild == "b.flf") << wild;
    wild = ProbeFile(home / "marqlab.*");
    EXPECT_TRUE(wild == "MARQLAB.INI" || wild == "MARQLAB.TXT") << wild;
    EXPECT_EQ(ProbeFile("Sub"), ""); // a directory is not a file
    EXPECT_EQ(ProbeFile("fonts/standard.flf"), "standard.flf");
    // A miss says nothing on the screen: the viewers probe on the main screen.
    EXPECT_EQ(pc::screenText(), std::string(24, '\n'));

    // Asked of the directory, not of an answer file: no workspace is needed
    // (a second copy may have removed it), and none is made.
    fs::remove_all(home.workspace());
    EXPECT_EQ(ProbeFile("figure.txt"), "FIGURE.TXT");
    EXPECT_FALSE(mqltest::exists(home.workspace()));
}

TEST_F(Shell, DirNameIsOneArgument) {
    installHeadless();
    Home home;
    AppState s = mqltest::startedState(home);
    for (const char* n : {"my file.txt", "a\"b.txt", ">out.txt", "semi;rm -rf x", "a, b.txt",
                          "\"q\".txt", "  lead.txt"})
        mqltest::writeFile(home / n, "x");
    EXPECT_EQ(ProbeFile("MY FILE.TXT"), "my file.txt");
    EXPECT_EQ(ProbeFile(">out.txt"), ">out.txt");
    EXPECT_EQ(ProbeFile("semi;rm -rf x"), "semi;rm -rf x");
    EXPECT_FALSE(mqltest::exists(home / "out.txt"));
    // Names an answer item would cut or misread come back exactly.
    for (const char* n : {"a\"b.txt", "a, b.txt", "\"q\".txt", "  lead.txt"})
        EXPECT_EQ(ProbeFile(n), n);
}

TEST_F(Shell, FontListingSortedWithoutCase) {
    installHeadless();
    TempDir fonts;
    for (const char* n : {"standard.flf", "Banner.FLF", "big.flf", "mini.tlf", "readme"})
        mqltest::writeFile(fonts / n, "x");
    fs::current_path(fonts.path);
    EXPECT_EQ(dirListing("*.FLF", true),
              (std::vector<std::string>{"Banner.FLF", "big.flf", "standard.flf"}));
}

TEST_F(Shell, CurrentDirectoryCapture) {
    installHeadless();
    Home home;
    AppState s = mqltest::startedState(home);
    EXPECT_EQ(CaptureCurrentDirectory(s), fs::current_path().string());

    // Names an answer item would cut or misread come back exactly.
    for (const char* name : {"a, b", "say \"hi\", then", "two\nlines", "\"q\""}) {
        fs::create_directory(home / name);
        fs::current_path(home / name);
        EXPECT_EQ(CaptureCurrentDirectory(s), home / name) << name;
        fs::current_path(home.path);
    }
    fs::current_path("/");
    EXPECT_EQ(CaptureCurrentDirectory(s), "/");
}

TEST_F(Shell, CopyDeleteType) {
    auto& h = installHeadless();
    Home home;
    mqltest::writeFile(home / "User.Txt", "one\r\ntwo\r\nlone\rcr\n");
    RunCommand(copyCommand("user.txt", "mqlproc.txt", true));
    EXPECT_EQ(mqltest::readFile(home / "mqlproc.txt"), "one\ntwo\nlone\rcr\n");
    RunCommand(copyCommand("USER.TXT", "exact.txt"));
    EXPECT_EQ(mqltest::readFile(home / "exact.txt"), "one\r\ntwo\r\nlone\rcr\n");
    // Onto a name in another case: that file; into a directory: the same name there.
    RunCommand(copyCommand("mqlproc.txt", "EXACT.TXT"));
    EXPECT_EQ(mqltest::readFile(home / "exact.txt"), "one\ntwo\nlone\rcr\n");
    fs::create_directory(home / "Saved");
    RunCommand(copyCommand("exact.txt", "saved"));
    EXPECT_TRUE(mqltest::exists(home / "Saved/exact.txt"));
    EXPECT_EQ(RunCommand(copyCommand("missing.txt", "target.txt")).status, 1);
    EXPECT_FALSE(mqltest::exists(home / "target.txt"));

    RunCommand(delCommand("MQLPROC.TXT", false));
    EXPECT_FALSE(mqltest::exists(home / "mqlproc.txt"));
    pc::clearScreen();
    RunCommand(delCommand("mqlproc.txt", false));
    RunCommand(delCommand("mqlproc.txt", true));
    EXPECT_EQ(pc::screenText(), std::string(24, '\n'));

    mqltest::writeFile(home / "FIGURE.TXT", "line one\nline\ttwo\x07\n");
    pc::clearScreen();
    RunCommand(typeCommand("figure.txt"));
    EXPECT_EQ(pc::screenRowText(1).substr(0, 8), "line one");
    EXPECT_EQ(pc::screenRowText(2).substr(0, 11), "line    two");
    EXPECT_EQ(h.bells, 1);
    EXPECT_EQ(pc::cursorRow(), 3);
}

TEST_F(Shell, ProgramLinesRunWithoutAShell) {
    installHeadless();
    Home home;
    std::string prog = mqltest::fakeProgram(home.path, "fig", "printf '%s|' \"$@\"");
    os::Redirections r;
    r.out = "OUT.TXT";
    RunCommand(programCommand("fig.exe", {"-f", "fonts/my font", "$(x)"}, r));
    EXPECT_EQ(mqltest::readFile(home / "OUT.TXT"), "-f|fonts/my font|$(x)|");

    mqltest::writeFile(home / "broken", std::string("\x7f"
                                                    "ELF\x01\0 not a program",
                                                    20));
    chmod((home / "broken").c_str(), 0755);
    EXPECT_EQ(RunCommand(programCommand("./broken", {}, r)).outcome, os::ProgramRun::ExecFailed);
    // No process could be made: the caller decides what that means.
    os::Redirections nowhere;
    nowhere.out = "no/such/dir/OUT.TXT";
    EXPECT_THROW(RunCommand(programCommand("fig", {}, nowhere)), std::runtime_error);
    pc::clearScreen();
    auto run = RunCommand(programCommand("nofig", {}, r));
    EXPECT_EQ(run.outcome, os::ProgramRun::NotFound);
    EXPECT_EQ(pc::screenRowText(1).substr(0, 5), "Bad c");
}

// What the user should see while a program runs reaches the terminal before
// it starts. A built-in command runs inside the program: nothing is shown
// for it, but for what TYPE puts on a screen that is not hidden.
TEST_F(Shell, OnlyWhatTheUserCanSeeIsShown) {
    installHeadless();
    Home home;
    mqltest::fakeProgram(home.path, "fig", "exit 0");
    mqltest::writeFile(home / "a.txt", "a\n");
    os::Redirections r;
    r.out = "OUT.TXT";
    struct Case {
        CommandLine line;
        bool hidden; // palette register 7 shows black
        bool shown;
    } cases[] = {
        {programCommand("fig", {}, r), false, true},   {programCommand("fig", {}, r), true, true},
        {typeCommand("a.txt"), false, true},           {typeCommand("a.txt"), true, false},
        {copyCommand("a.txt", "b.txt"), false, false}, {delCommand("b.txt", true), false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "verb " << c.line.verb << (c.hidden ? " (hidden)" : ""));
        pc::setColor(7, 0);
        pc::setPalette(7, c.hidden ? 0 : 7);
        pc::clearScreen();
        const int before = pc::headless().presents;
        RunCommand(c.line);
        EXPECT_EQ(pc::headless().presents > before, c.shown);
    }
    pc::setPalette(7, 7);
}

TEST_F(Shell, QueryFigletWithTheRealFiglet) {
    installHeadless();
    Home home;
    AppState s = mqltest::startedState(home);
    s.figletProgram = "figlet.exe";
    EXPECT_EQ(QueryFiglet(s, "-I1"), "20205");
    pc::clearScreen();
    s.figletProgram = "nofiglet";
    EXPECT_EQ(QueryFiglet(s, "-I1"), "");
    EXPECT_EQ(pc::screenRowText(1).substr(0, 24), "Bad command or file name");
    // The answer came in memory: nothing was written into the workspace.
    EXPECT_TRUE(fs::is_empty(s.workspaceDir));
}

TEST_F(Shell, WorkspaceBases) {
    installHeadless();
    TempDir t;
    struct Case {
        const char* variable; // set to the temporary directory, the others unset
        bool trailingSlash;
    } cases[] = {
        {"TEMP", false},
        {"TEMP", true},
        {"TMP", false},
        {"TMPDIR", true},
        {"XDG_RUNTIME_DIR", false},
    };
    for (const auto& c : cases) {
        clearWorkspaceVariables();
        setenv("TEMP", "", 1); // empty counts as not set
        setenv(c.variable, (t.path + (c.trailingSlash ? "/" : "")).c_str(), 1);
        pc::installHeadless();
        AppState s;
        PrepareWorkspace(s);
        EXPECT_EQ(s.workspaceDir, t.path + "/mqltemp/") << c.variable;
        EXPECT_TRUE(os::isDirectory(s.workspaceDir));
        EXPECT_EQ(pc::headless().transcript, "") << "no notice for " << c.variable;
        fs::remove_all(t / "mqltemp");
    }
    // TEMP wins over TMP.
    setenv("TEMP", (t / "first").c_str(), 1);
    setenv("TMP", (t / "second").c_str(), 1);
    fs::create_directory(t / "first");
    AppState s;
    PrepareWorkspace(s);
    EXPECT_EQ(s.workspaceDir, t.path + "/first/mqltemp/");
    // A relative base is taken from the start directory, once.
    fs::current_path(t.path);
    setenv("TEMP", "first", 1);
    AppState rel;
    PrepareWorkspace(rel);
    EXPECT_EQ(rel.workspaceDir, fs::current_path().string() + "/first/mqltemp/");
    clearWorkspaceVariables();
}

namespace {

// Runs `body` in a child with a /tmp of its own (a private mount namespace),
// so the test neither sees nor leaves anything in the shared /tmp. The
// child's exit status comes back; 77 when no namespace can be had.
template <typename Body> int withPrivateTmp(Body body, unsigned long tmpFlags = 0) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/tmp", "tmpfs", tmpFlags, nullptr) != 0)
            _exit(77);
        _exit(body());
    }
    int w = 0;
    if (waitpid(pid, &w, 0) != pid || !WIFEXITED(w)) return -1;
    return WEXITSTATUS(w);
}

} // namespace

TEST_F(Shell, WorkspaceWithoutVariablesIsInTmpSilently) {
    const int status = withPrivateTmp([] {
        clearWorkspaceVariables();
        auto& h = pc::installHeadless();
        pc::scriptKey('x'); // a pause would take it
        AppState s;
        PrepareWorkspace(s);
        if (s.workspaceDir != "/tmp/mqltemp/" || !os::isPrivateDirectory("/tmp/mqltemp")) return 2;
        if (!h.transcript.empty()) return 3;
        if (h.script.empty()) return 4;
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, 0) << "2: not /tmp/mqltemp; 3: a notice; 4: a pause";
}

TEST_F(Shell, WorkspaceReusedOnlyWhenRealAndOwn) {
    installHeadless();
    TempDir t;
    clearWorkspaceVariables();
    setenv("TMP", t.path.c_str(), 1);

    // Left over from an interrupted run: reused silently, emptied of what it
    // holds, links included (their targets stay).
    TempDir victim;
    mqltest::writeFile(victim / "precious", "keep me");
    fs::create_directory(t / "mqltemp");
    chmod((t / "mqltemp").c_str(), 0700);
    mqltest::writeFile(t / "mqltemp/FIGCHK.TMP", "old");
    fs::create_directory(t / "mqltemp/figcd.tmp");
    fs::create_symlink(victim / "precious", t / "mqltemp/mqltext.txt");
    auto& h = pc::installHeadless();
    AppState s;
    PrepareWorkspace(s);
    EXPECT_EQ(s.workspaceDir, t.path + "/mqltemp/");
    EXPECT_TRUE(fs::is_empty(t / "mqltemp"));
    EXPECT_EQ(mqltest::readFile(victim / "precious"), "keep me");
    EXPECT_EQ(h.transcript, "");
    struct stat st {};
    ASSERT_EQ(lstat((t / "mqltemp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    clearWorkspaceVariables();
}

TEST_F(Shell, WorkspaceThatIsNotOursGivesAPrivateOneBeside) {
    enum Kind { Link, File, Foreign, Open };
    for (Kind kind : {Link, File, Foreign, Open}) {
        TempDir t;
        fs::create_directory(t / "elsewhere");
        if (kind == Link) fs::create_directory_symlink(t / "elsewhere", t / "mqltemp");
        if (kind == File) mqltest::writeFile(t / "mqltemp", "x");
        // Not made by us: ours are private. What it holds stays.
        if (kind == Open) {
            fs::create_directory(t / "mqltemp");
            chmod((t / "mqltemp").c_str(), 0755);
            mqltest::writeFile(t / "mqltemp/theirs", "x");
        }
        if (kind == Foreign) {
            if (geteuid() != 0) continue; // only root can make another user's directory
            fs::create_directory(t / "mqltemp");
            ASSERT_EQ(chown((t / "mqltemp").c_str(), 65534, 65534), 0);
        }
        clearWorkspaceVariables();
        setenv("TEMP", t.path.c_str(), 1);
        auto& h = pc::installHeadless();
        AppState s;
        PrepareWorkspace(s);
        EXPECT_EQ(s.workspaceDir.rfind(t.path + "/mqltemp-", 0), 0u) << s.workspaceDir;
        EXPECT_EQ(s.workspaceDir.size(), t.path.size() + std::string("/mqltemp-XXXXXX/").size());
        EXPECT_TRUE(os::isPrivateDirectory(s.workspaceDir)) << kind;
        EXPECT_EQ(h.transcript, "") << kind;
        EXPECT_TRUE(fs::is_empty(t / "elsewhere"));
        if (kind == Open) {
            EXPECT_TRUE(mqltest::exists(t / "mqltemp/theirs"));
        }
        RemoveWorkspace(s);
        EXPECT_FALSE(mqltest::exists(s.workspaceDir)) << kind;
        EXPECT_TRUE(mqltest::exists(t / "mqltemp")) << kind;
        clearWorkspaceVariables();
    }
}

namespace {

// Another copy: a process of its own that prepares its workspace in TEMP
// and answers its path through the pipe, then waits until `release` has a
// byte (or its end closes) and ends without removing it, as a killed copy.
struct OtherCopy {
    pid_t pid = -1;
    int answer[2] = {-1, -1}, release[2] = {-1, -1};
    std::string workspace;
    OtherCopy() {
        if (pipe(answer) != 0 || pipe(release) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(answer[0]);
            close(release[1]);
            pc::installHeadless();
            AppState s;
            PrepareWorkspace(s);
            ssize_t ignored = write(answer[1], s.workspaceDir.data(), s.workspaceDir.size());
            close(answer[1]);
            char c;
            ignored = read(release[0], &c, 1);
            (void)ignored;
            _exit(0);
        }
        close(answer[1]);
        close(release[0]);
        char buf[4096];
        ssize_t n;
        while ((n = read(answer[0], buf, sizeof buf)) > 0)
            workspace.append(buf, static_cast<size_t>(n));
        close(answer[0]);
    }
    void end() {
        if (pid <= 0) return;
        close(release[1]);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~OtherCopy() { end(); }
};

} // namespace

TEST_F(Shell, EachRunningCopyHasAWorkspaceOfItsOwn) {
    installHeadless();
    TempDir t;
    clearWorkspaceVariables();
    setenv("TEMP", t.path.c_str(), 1);
    AppState first;
    PrepareWorkspace(first);
    EXPECT_EQ(first.workspaceDir, t.path + "/mqltemp/");
    mqltest::writeFile(first.workspaceDir + "mqltext.txt", "the first copy's");

    std::string left;
    {
        // A second and a third copy while the first runs: one each, and the
        // first copy's files untouched.
        OtherCopy second, third;
        ASSERT_FALSE(second.workspace.empty());
        EXPECT_EQ(second.workspace.rfind(t.path + "/mqltemp-", 0), 0u) << second.workspace;
        EXPECT_NE(second.workspace, third.workspace);
        EXPECT_NE(third.workspace, first.workspaceDir);
        EXPECT_TRUE(os::isPrivateDirectory(second.workspace));
        EXPECT_EQ(mqltest::readFile(first.workspaceDir + "mqltext.txt"), "the first copy's");
        // A copy started now leaves the live ones' workspaces alone.
        OtherCopy fourth;
        EXPECT_TRUE(mqltest::exists(second.workspace));
        EXPECT_TRUE(mqltest::exists(third.workspace));
        left = second.workspace;
        // The copies end without removing theirs, as when killed.
    }
    EXPECT_TRUE(mqltest::exists(left));
    // The next start removes what no live copy holds; the first copy's stays.
    {
        OtherCopy fifth;
        EXPECT_FALSE(mqltest::exists(left));
        EXPECT_EQ(mqltest::readFile(first.workspaceDir + "mqltext.txt"), "the first copy's");
    }
    // Once the first copy quits, the next copy to start has mqltemp.
    RemoveWorkspace(first);
    EXPECT_FALSE(mqltest::exists(t / "mqltemp"));
    OtherCopy sixth;
    EXPECT_EQ(sixth.workspace, t.path + "/mqltemp/");
    sixth.end();
    clearWorkspaceVariables();
}

TEST_F(Shell, AWorkspaceRemovedUnderTheRunIsNeverTakenBackFromAnotherCopy) {
    installHeadless();
    TempDir t;
    clearWorkspaceVariables();
    setenv("TEMP", t.path.c_str(), 1);
    AppState s;
    PrepareWorkspace(s);
    // A font FIGlet reaches through a link in the workspace.
    mqltest::writeFile(t / "BIG.FLF", "flf2a$ 1 1 6 0 0\n");
    s.fonts.entries = {{}};
    s.fonts.linked = {{0, t / "BIG.FLF"}};
    LinkCatalogueFonts(s);
    EXPECT_EQ(s.fonts.entries[0].fontPath, t.path + "/mqltemp/mqlfont0");
    EXPECT_TRUE(fs::is_symlink(t / "mqltemp/mqlfont0.flf"));
    // Removed under the run (a cleaner of old files): made again and held again.
    fs::remove_all(t / "mqltemp");
    EXPECT_TRUE(EnsureWorkspace(s));
    {
        OtherCopy other;
        EXPECT_NE(other.workspace, t.path + "/mqltemp/") << "the name was still held";
    }
    EXPECT_TRUE(fs::is_symlink(t / "mqltemp/mqlfont0.flf")) << "the link made again";
    // Removed again, and this time another copy takes the name first: the run
    // goes on in a private one, its link made again, the other's left alone.
    fs::remove_all(t / "mqltemp");
    OtherCopy other;
    ASSERT_EQ(other.workspace, t.path + "/mqltemp/");
    ASSERT_TRUE(EnsureWorkspace(s));
    EXPECT_EQ(s.workspaceDir.rfind(t.path + "/mqltemp-", 0), 0u) << s.workspaceDir;
    EXPECT_TRUE(fs::is_empty(t / "mqltemp"));
    EXPECT_EQ(s.fonts.entries[0].fontPath, s.workspaceDir + "mqlfont0");
    EXPECT_EQ(fs::read_symlink(s.workspaceDir + "mqlfont0.flf"), fs::path(t / "BIG.FLF"));
    mqltest::writeFile(s.workspaceDir + "mine", "");
    EXPECT_TRUE(EnsureWorkspace(s)) << "and kept";
    EXPECT_TRUE(mqltest::exists(s.workspaceDir + "mine"));
    // Its own replaced by a file: another private one.
    const std::string lost = s.workspaceDir;
    fs::remove_all(lost);
    mqltest::writeFile(lost.substr(0, lost.size() - 1), "a file");
    ASSERT_TRUE(EnsureWorkspace(s));
    EXPECT_NE(s.workspaceDir, lost);
    EXPECT_TRUE(fs::is_directory(s.workspaceDir));
    EXPECT_EQ(mqltest::readFile(lost.substr(0, lost.size() - 1)), "a file");
    RemoveWorkspace(s);
    fs::remove(lost.substr(0, lost.size() - 1));
    other.end();
    clearWorkspaceVariables();
}

TEST_F(Shell, WorkspaceThatCannotBeMadeAnywhereEndsWithStatus1) {
    // A read-only /tmp of the test's own: neither the base nor the fallback
    // can hold a workspace.
    const int status = withPrivateTmp(
        [] {
            clearWorkspaceVariables();
            setenv("TEMP", "/tmp/base", 1);
            auto& h = pc::installHeadless();
            AppState st;
            try {
                PrepareWorkspace(st);
            } catch (const RunEnded& e) {
                bool both = h.transcript.find("was /tmp/base/.") != std::string::npos &&
                            h.transcript.find("was /tmp/.") != std::string::npos;
                return e.status == 1 && both ? 0 : 2;
            }
            return 3;
        },
        MS_RDONLY);
    if (status == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, 0) << "2: wrong status or notices; 3: it went on without a workspace";
}

TEST_F(Shell, RemoveWorkspaceRemovesAllAndFollowsNoLink) {
    installHeadless();
    Home home;
    AppState s = mqltest::startedState(home);
    TempDir outside;
    mqltest::writeFile(outside / "precious.txt", "keep me");
    fs::create_directories(s.workspaceDir + "deep/er");
    mqltest::writeFile(s.workspaceDir + "deep/er/f", "x");
    mqltest::writeFile(s.workspaceDir + "FIGCHK.TMP", "x");
    fs::create_directory_symlink(outside.path, s.workspaceDir + "link");
    fs::create_symlink(outside / "precious.txt", s.workspaceDir + "filelink");

    RemoveWorkspace(s);
    EXPECT_FALSE(mqltest::exists(home.workspace()));
    EXPECT_EQ(mqltest::readFile(outside / "precious.txt"), "keep me");
    RemoveWorkspace(s); // already gone: no harm

    // Never anything for an empty or root workspace.
    AppState none;
    RemoveWorkspace(none);
    none.workspaceDir = "/";
    RemoveWorkspace(none);
    EXPECT_TRUE(mqltest::exists(home / "MARQLAB.INI"));
}

TEST_F(Shell, FigletsAnswerKeepsOnlyItsFirst64KiB) {
    installHeadless();
    Home home;
    AppState s = mqltest::startedState(home);
    s.figletProgram = mqltest::fakeProgram(
        home.path, "bigfig", "head -c 1048576 /dev/zero | tr '\\0' a; echo; echo second");
    EXPECT_EQ(QueryFiglet(s, "-I1"), std::string(64 << 10, 'a'));
}

TEST_F(Shell, CopyToNulKeepsNothing) {
    installHeadless();
    Home home;
    mqltest::writeFile(home / "FIGURE.TXT", "fig\n");
    for (const char* nul : {"NUL", "nul", "Nul:"}) {
        EXPECT_EQ(RunCommand(copyCommand("figure.txt", nul)).status, 0) << nul;
        EXPECT_FALSE(mqltest::exists(home / nul)) << nul;
    }
    EXPECT_EQ(RunCommand(copyCommand("missing.txt", "NUL")).status, 1);
}

TEST_F(Shell, ProbesWriteNothingThroughWhatStandsInTheWorkspace) {
    // Planted in the workspace after it was made (it is emptied when reused).
    installHeadless();
    Home home;
    AppState s = mqltest::startedState(home);
    s.figletProgram = "figlet";
    mqltest::writeFile(home / "victim", "keep me");
    mqltest::writeFile(home / "FIGURE.TXT", "x");
    for (const char* name : {"FIGCHK.TMP", "mqlco.tmp"})
        fs::create_symlink(home / "victim", s.workspaceDir + name);
    EXPECT_EQ(ProbeFile("figure.txt"), "FIGURE.TXT");
    EXPECT_EQ(QueryFiglet(s, "-I1"), "20205");
    EXPECT_EQ(mqltest::readFile(home / "victim"), "keep me");
    for (const char* name : {"FIGCHK.TMP", "mqlco.tmp"})
        EXPECT_TRUE(fs::is_symlink(s.workspaceDir + name)) << name;
}

TEST_F(Shell, TypeOfALongFileShowsItsEndReadingOnlyThat) {
    installHeadless();
    Home home;
    // A hole of 2 GiB, then 40 numbered lines: only the end is read, and the
    // screen shows what typing the whole file would leave on it.
    int fd = open((home / "HUGE.TXT").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    std::string tail;
    for (int i = 1; i <= 40; ++i)
        tail += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), off_t{2} << 30),
              static_cast<ssize_t>(tail.size()));
    close(fd);
    pc::clearScreen();
    pc::locate(1, 5); // mid-row: the end still starts on a line of its own
    RunCommand(typeCommand("huge.txt"));
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(pc::screenRowText(row),
                  ("line " + std::to_string(row + 16)) + std::string(80 - 7, ' '))
            << row;
    EXPECT_EQ(pc::cursorRow(), 25);
}
