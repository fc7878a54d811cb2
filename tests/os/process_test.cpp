/*
 * Starts real child processes, many of them small shell scripts written into a temporary
 * directory, and checks how programs are found, started, fed, bounded, stopped and reported.
 * Results are read from the returned run, from files the child left behind and from the headless
 * screen, which is installed before tests that look at text or keys. runProgram returns when the
 * run is over, while startRun gives a BackgroundRun that the caller waits for with waitForRuns
 * until it is done. The current directory and PATH belong to the whole process, so tests set them
 * before using relative names or plain program names.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "os/background_run.hpp"
#include "os/child_start.hpp"
#include "os/files.hpp"
#include "os/foreground_run.hpp"
#include "os/paths.hpp"
#include "os/program_lookup.hpp"
#include "os/run_files.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql::pc;
using namespace mql::os;
using mqltest::fakeProgram;
using mqltest::TempDir;
namespace fs = std::filesystem;

namespace {

// An empty in means no input redirection. inHandle keeps its default here; a test that has an open
// descriptor sets it on the result.
Redirections to(const std::string& out, const std::string& in = "", bool append = false) {
    Redirections r;
    r.out = out;
    r.in = in;
    r.append = append;
    return r;
}

} // namespace

TEST(Process, WordSplitting) {
    // Quotes group and then vanish, even inside a word: a"b c"d gives the one word ab cd. A pair
    // with nothing in it still makes an empty word, and an unclosed quote runs to the end of the
    // text. Characters that a shell would act on stay ordinary text.
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"-c", {"-c"}},
        {"  -c   -k ", {"-c", "-k"}},
        {"-m \"a b\"  c", {"-m", "a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"x \"unclosed y", {"x", "unclosed y"}},
        {"tab\tsep", {"tab", "sep"}},
        {"semi;colon >file |pipe", {"semi;colon", ">file", "|pipe"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWords(c.text), c.words) << c.text;
}

TEST(Process, ProgramLookup) {
    const char* const changed[] = {"PATH"};
    mqltest::SavedEnvironment environment{changed};
    const std::string cwd = mqltest::startingDirectory();
    TempDir t;
    fs::create_directories(t / "bin");
    fs::create_directories(t / "cwd");
    fakeProgram(t / "bin", "Tool", "exit 0");
    fakeProgram(t / "bin", "shadowed", "exit 0");
    fakeProgram(t / "cwd", "shadowed", "exit 0");
    fakeProgram(t / "cwd", "local", "exit 0");
    mqltest::writeFile(t / "bin/plain", "not executable");
    fs::create_directories(t / "bin/adir");
    // The directory has its execute bits set, so a check of the mode alone would take it for a
    // program.
    chmod((t / "bin/adir").c_str(), 0755);
    // The lookup must pass over a directory that does not exist and an empty entry before it
    // reaches bin.
    setenv("PATH", ("/nonexistent::" + t.path + "/bin").c_str(), 1);
    fs::current_path(t / "cwd");
    // The endings .exe, .com and .bat are dropped in any of the cases shown, but .txt is part of
    // the name. A word with a directory in it is looked up there and not along PATH, and the
    // result has the spelling on disk: ../BIN/tool.exe becomes ../bin/Tool.
    struct Case {
        const char* word;
        std::string found; // "" = not found
    } cases[] = {
        {"tool", t.path + "/bin/Tool"},
        {"TOOL.EXE", t.path + "/bin/Tool"},
        {"tool.com", t.path + "/bin/Tool"},
        {"Tool.Bat", t.path + "/bin/Tool"},
        {"tool.txt", ""},
        {"shadowed", "./shadowed"}, // the current directory comes first
        {"local.exe", "./local"},
        {"plain", ""},
        {"adir", ""},
        {"missing", ""},
        {"", ""},
        {"../BIN/tool.exe", "../bin/Tool"},
        {"..\\bin\\TOOL", "../bin/Tool"},
        {"../cwd/nothere", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findProgram(c.word).value_or(""), c.found) << c.word;
    // The real FIGlet under its DOS name.
    setenv("PATH", "/usr/bin:/bin", 1);
    EXPECT_EQ(findProgram("figlet.exe").value_or(""), "/usr/bin/figlet");
    // Leaves the temporary directory before t goes out of scope.
    fs::current_path(cwd);
}

TEST(Process, RedirectionsInOutAndAppend) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    mqltest::writeFile(t / "In.Txt", "hello\n");
    mqltest::writeFile(t / "OUT.TXT", "stale contents\n");

    auto run = runProgram("/bin/cat", {}, to("out.txt", "IN.TXT"));
    EXPECT_EQ(run.outcome, ProgramRun::Exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(mqltest::readFile(t / "OUT.TXT"), "hello\n"); // the existing file, truncated
    EXPECT_FALSE(mqltest::exists(t / "out.txt"));

    runProgram("cat", {}, to("out.txt", "in.txt", true));
    EXPECT_EQ(mqltest::readFile(t / "OUT.TXT"), "hello\nhello\n");

    // A missing input file: the program reads nothing; no input redirection: nothing either.
    runProgram("cat", {}, to("empty1", "absent.txt"));
    runProgram("cat", {}, to("empty2"));
    EXPECT_EQ(mqltest::readFile(t / "empty1"), "");
    EXPECT_EQ(mqltest::readFile(t / "empty2"), "");

    // NUL discards and creates no file.
    runProgram("cat", {"in.txt"}, to("NUL:"));
    runProgram("cat", {"in.txt"}, to("nul"));
    EXPECT_FALSE(mqltest::exists(t / "NUL:"));
    EXPECT_FALSE(mqltest::exists(t / "nul"));

    // The real FIGlet reading its text from a file, as the program runs it.
    mqltest::writeFile(t / "mqlproc.txt", "Hi\n");
    runProgram("figlet.exe", {"-w80"}, to("FIGURE.TXT", "mqlproc.txt"));
    // This is the top row of the letters Hi in the standard font, so both the text and the options
    // arrived.
    EXPECT_NE(mqltest::readFile(t / "FIGURE.TXT").find("_   _ _"), std::string::npos);
}

TEST(Process, AnInputHeldOpenIsReadWhateverBecomesOfItsName) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    mqltest::writeFile(t / "in.txt", "held\n");
    const int held = openForReading("in.txt");
    ASSERT_GE(held, 0);
    // The name removed and another file put in its place.
    fs::remove(t / "in.txt");
    mqltest::writeFile(t / "in.txt", "planted\n");
    Redirections r = to("out1.txt", "in.txt");
    // The descriptor outranks the name, which by now leads to the planted file. The removed file
    // stays readable for as long as the descriptor is open.
    r.inHandle = held;
    runProgram("cat", {}, r);
    EXPECT_EQ(mqltest::readFile(t / "out1.txt"), "held\n");
    // Each run reads it from the start, side by side as the preview runs them.
    std::vector<BackgroundRun> runs;
    // Copies of one descriptor share a single read position. If the runs were given plain copies,
    // whichever read first would leave nothing for the other, and the run above has already read
    // to the end.
    for (const char* out : {"out2.txt", "out3.txt"}) {
        Redirections b = to(out, "in.txt");
        b.inHandle = held;
        RunDescription d;
        d.program = "cat";
        d.redirect = b;
        d.aside = true; // as the preview starts them
        runs.push_back(startRun(d));
    }
    for (auto& run : runs)
        while (!run.done())
            waitForRuns({&run}, std::chrono::milliseconds(100));
    EXPECT_EQ(mqltest::readFile(t / "out2.txt"), "held\n");
    EXPECT_EQ(mqltest::readFile(t / "out3.txt"), "held\n");
    // The caller still owns the descriptor after three runs have used it, and closes it once they
    // are done.
    closeFile(held);
    // What is not a regular file is not opened.
    fs::create_directory(t / "dir");
    EXPECT_LT(openForReading("dir"), 0);
    EXPECT_LT(openForReading("absent"), 0);
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    // The brackets show where each argument begins and ends, so the empty one is visible too. A
    // shell between the test and the program would have acted on >x and $(id).
    fakeProgram(t.path, "args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
    runProgram("./args", {"a b", "\"q\"", ">x", "$(id)", ""}, to("out"));
    EXPECT_EQ(mqltest::readFile(t / "out"), "[a b]\n[\"q\"]\n[>x]\n[$(id)]\n[]\n");
    EXPECT_FALSE(mqltest::exists(t / "x"));
}

TEST(Process, StandardErrorLandsOnTheScreenAtTheCursor) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    fakeProgram(t.path, "noisy", "echo out; echo 'first problem' >&2; echo second >&2; exit 3");
    clearScreen();
    locate(5, 11);
    auto run = runProgram("noisy", {}, to("out"));
    EXPECT_EQ(run.outcome, ProgramRun::Exited);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.firstErrorLine, "first problem");
    // Screen columns count from 1 and string positions from 0, so column 11 is position 10. The
    // second line starts again at the left edge.
    EXPECT_EQ(screenRowText(5).substr(10, 13), "first problem");
    EXPECT_EQ(screenRowText(6).substr(0, 6), "second");
    EXPECT_EQ(cursorRow(), 7);
    EXPECT_EQ(mqltest::readFile(t / "out"), "out\n");
}

TEST(Process, AChattyProgramDoesNotBlockOnAFullPipe) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    // Far more than a pipe holds.
    fakeProgram(t.path, "chatty",
                "i=0; while [ $i -lt 3000 ]; do echo 'error line of some length' >&2; "
                "i=$((i+1)); done; echo done");
    // The errors come to 3000 lines of 26 bytes, 78000 in all, against the 65536 a Linux pipe
    // holds by default. Unless they are drained while the program runs, it waits inside echo and
    // does not reach done.
    auto run = runProgram("chatty", {}, to("out"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(mqltest::readFile(t / "out"), "done\n");
    EXPECT_EQ(run.firstErrorLine, "error line of some length");
}

TEST(Process, ExitStatusAndSignal) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    fakeProgram(t.path, "killed", "kill -9 $$");
    // A death by signal is reported the way a shell does, as 128 plus the signal number: 137 here.
    EXPECT_EQ(runProgram("killed", {}, to("out")).status, 128 + 9);
    EXPECT_EQ(runProgram("/bin/false", {}, to("out")).status, 1);
}

TEST(Process, NotFoundSaysSoAndStillCreatesTheRedirection) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    mqltest::writeFile(t / "OLD.TXT", "old");
    clearScreen();
    // The output file is opened even though no program is found, so a failed command still empties
    // what it was to overwrite.
    auto run = runProgram("nosuchprogram.exe", {"x"}, to("old.txt"));
    EXPECT_EQ(run.outcome, ProgramRun::NotFound);
    EXPECT_EQ(screenRowText(1).substr(0, 25), "Bad command or file name ");
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorCol(), 1);
    EXPECT_EQ(mqltest::readFile(t / "OLD.TXT"), ""); // truncated, as ">" does

    runProgram("nosuchprogram", {}, to("New.txt", "", true));
    EXPECT_TRUE(mqltest::exists(t / "New.txt"));
    EXPECT_EQ(screenRowText(2).substr(0, 24), "Bad command or file name");
}

TEST(Process, StartFailuresAfterTheProcessWasMade) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    // In the failing rows the error arises in the child, at exec, and has to travel back to the
    // caller. For nointerp and crlf the script itself exists: what is missing is the interpreter,
    // in the second case because its name is read as /bin/sh with the carriage return attached.
    struct Case {
        const char* name;
        // Two rows contain NUL bytes, so they are built with an explicit length, 17 and 19;
        // without it the string would end at the first NUL.
        std::string bytes;
        ProgramRun::Outcome outcome;
        std::string error; // after "Cannot start ./name: "
    } cases[] = {
        {"elf",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0garbage",
                     17),
         ProgramRun::ExecFailed, "Exec format error"},
        {"binary", std::string("\x01\x02\0\x03 not a program\n", 19), ProgramRun::ExecFailed,
         "Exec format error"},
        {"nointerp", "#!/nonexistent/interpreter\necho hi\n", ProgramRun::ExecFailed,
         "No such file or directory"},
        {"crlf", "#!/bin/sh\r\necho hi\r\n", ProgramRun::ExecFailed, "No such file or directory"},
        // No "#!": the shell runs it, as system() would.
        {"plain", "echo from the shell; exit 4\n", ProgramRun::Exited, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mqltest::writeFile(t / c.name, c.bytes);
        chmod((t / c.name).c_str(), 0755);
        auto run = runProgram(std::string("./") + c.name, {}, to("out"));
        EXPECT_EQ(run.outcome, c.outcome);
        if (c.outcome == ProgramRun::ExecFailed) {
            EXPECT_EQ(run.firstErrorLine, std::string("Cannot start ./") + c.name + ": " + c.error);
        }
    }
    // Every run truncates out, and plain is the last row, so its text is what remains.
    EXPECT_EQ(mqltest::readFile(t / "out"), "from the shell\n");
    // The same on the terminal: the editor's case.
    EXPECT_EQ(runProgram("./crlf", {}, Redirections{}).outcome, ProgramRun::ExecFailed);

    // An output file that cannot be made: no process, the program does not run.
    fakeProgram(t.path, "touches", "touch ran");
    auto run = runProgram("./touches", {}, to("no/such/dir/out"));
    EXPECT_EQ(run.outcome, ProgramRun::StartFailed);
    // The script would have made this file, so its absence shows that the program did not start.
    EXPECT_FALSE(mqltest::exists(t / "ran"));
}

TEST(Process, EscapeStopsAProgramThatDoesNotFinish) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    // It ignores the polite request: the second signal ends it all the same.
    fakeProgram(t.path, "stuck", "trap '' TERM; echo started >&2; while :; do sleep 1; done");
    clearScreen();
    // A key typed before the line appears stays for the next reader.
    typeAhead({'x', keys::Escape});
    // This Escape is the one that stops the run. The two keys queued above must be read afterwards
    // in their order, and the 0 after them shows that no key is left over.
    scriptKey(keys::Escape);
    auto run = runProgram("stuck", {}, to("out"));
    EXPECT_EQ(run.outcome, ProgramRun::Stopped) << screenText();
    // The message about stopping takes the place of the program's own first line, started, which
    // is still on the screen.
    EXPECT_EQ(run.firstErrorLine, "stuck was stopped before it finished");
    EXPECT_EQ(screenRowText(1).substr(0, 7), "started");
    EXPECT_EQ(screenRowText(2).substr(0, 46), "stuck is still running - press Esc to stop it ");
    EXPECT_EQ(readKey(), 'x');
    EXPECT_EQ(readKey(), keys::Escape);
    EXPECT_EQ(readKey(), 0);
}

TEST(Process, BoundsOnAProgramWhoseAnswerIsOnlyRead) {
    installHeadless();
    TempDir t;
    fs::current_path(t.path);
    fakeProgram(t.path, "flood", "yes 20100");
    fakeProgram(t.path, "slow", "sleep 30");
    const RunLimits limits{std::chrono::milliseconds(2500)};
    RunDescription d;
    d.program = "flood";
    d.redirect = to("answer");
    // yes writes without end, so the limit decides: the file stops at exactly 4096 bytes and
    // SIGXFSZ kills the writer, which pastFileLimit reports apart from the status.
    d.fileSizeLimit = 4096;
    auto run = runProgram(d, limits).run;
    EXPECT_EQ(fs::file_size(t / "answer"), 4096u);
    EXPECT_EQ(run.status, 128 + SIGXFSZ);
    EXPECT_TRUE(run.pastFileLimit);
    d.program = "slow";
    run = runProgram(d, limits).run;
    EXPECT_EQ(run.outcome, ProgramRun::Stopped);

    // The same bounds on an answer kept in memory: nothing is written.
    fs::remove(t / "answer");
    RunDescription answerRun;
    answerRun.program = "flood";
    // The answer is cut at the byte and not at a line: 4096 is 682 lines of 6 bytes and 4 bytes
    // more, so it ends in 2010.
    answerRun.outputLimit = 4096;
    ProgramAnswer answer = runProgram(answerRun, limits);
    EXPECT_EQ(answer.output.size(), 4096u);
    EXPECT_EQ(answer.output.substr(0, 12), "20100\n20100\n");
    answerRun.program = "slow";
    answer = runProgram(answerRun, limits);
    EXPECT_EQ(answer.run.outcome, ProgramRun::Stopped);
    EXPECT_EQ(answer.output, "");
    EXPECT_FALSE(fs::exists(t / "answer"));
}

// One description for every child: each form of input, output, terminal and
// group reaches the program as described.
TEST(Process, TheRunDescriptionAsTheProgramSeesIt) {
    auto& h = installHeadless();
    TempDir t;
    fs::current_path(t.path);
    // Field 5 of the stat line is the process group. It equals the script's own number when the
    // script leads a group of its own, and differs when it shares one. The report holds what cat
    // read, a bar and that answer; cat returns at the end of input, so an input left open would
    // hang the run.
    fakeProgram(t.path, "probe",
                "grp=$(cut -d' ' -f5 /proc/$$/stat)\n"
                "[ \"$grp\" = \"$$\" ] && g=own || g=shared\n"
                "printf '%s|%s' \"$(cat)\" \"$g\" > report; printf out");
    mqltest::writeFile(t / "in.txt", "file");
    mqltest::writeFile(t / "held.txt", "held");
    const int held = openForReading("held.txt");
    ASSERT_GE(held, 0);
    fs::remove(t / "held.txt");
    mqltest::writeFile(t / "held.txt", "planted");
    // Ten bytes more than may be fed; the matching row expects them to be dropped and the rest
    // delivered.
    const std::string many(kFedInputLimit + 10, 'x');
    enum Out { Memory, File, Terminal };
    struct Case {
        const char* name;
        std::string inFile;
        int inHandle;
        std::optional<std::string> bytes;
        Out out;
        bool ownGroup, aside;
        std::string report;
    } cases[] = {
        {"nothing in", "", -1, std::nullopt, Memory, false, false, "|shared"},
        {"a file", "in.txt", -1, std::nullopt, File, false, false, "file|shared"},
        {"a missing file", "absent.txt", -1, std::nullopt, File, false, false, "|shared"},
        {"a held descriptor", "held.txt", held, std::nullopt, Memory, false, false, "held|shared"},
        {"bytes", "", -1, "bytes", Memory, true, false, "bytes|own"},
        {"bytes past the bound", "", -1, many, File, false, false,
         many.substr(0, kFedInputLimit) + "|shared"},
        {"on the terminal", "in.txt", -1, std::nullopt, Terminal, false, false, "file|shared"},
        {"by a spawner thread", "", -1, "aside", Memory, true, true, "aside|own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A report left by the row before could otherwise pass for this one.
        fs::remove(t / "report");
        fs::remove(t / "out.txt");
        RunDescription d;
        d.program = "probe";
        d.redirect.in = c.inFile;
        d.redirect.inHandle = c.inHandle;
        d.input = c.bytes;
        if (c.out == File) d.redirect.out = "out.txt";
        d.onTerminal = c.out == Terminal;
        d.endWithParent = !d.onTerminal;
        d.ownGroup = c.ownGroup;
        d.aside = c.aside;
        // The counter runs on through the rows, so the difference is compared.
        const int terminals = h.programsWithTerminal;
        ProgramAnswer answer = runProgram(d);
        EXPECT_EQ(answer.run.outcome, ProgramRun::Exited);
        EXPECT_EQ(mqltest::readFile(t / "report"), c.report);
        EXPECT_EQ(answer.output, c.out == Memory ? "out" : "");
        EXPECT_EQ(mqltest::readFile(t / "out.txt"), c.out == File ? "out" : "");
        EXPECT_EQ(h.programsWithTerminal - terminals, c.out == Terminal ? 1 : 0);
    }
    closeFile(held);
}

TEST(Process, LookupsAreRememberedOnlyWhileTheFileIsThere) {
    installHeadless();
    static constexpr const char* kPath[] = {"PATH"};
    mqltest::SavedEnvironment path{kPath};
    mqltest::TempDir t;
    fs::create_directories(t / "a");
    fs::create_directories(t / "b");
    fs::current_path(t.path);
    setenv("PATH", (t.path + "/a:" + t.path + "/b").c_str(), 1);
    fakeProgram(t / "a", "Tool", "exit 0");
    fakeProgram(t / "b", "tool", "exit 0");
    EXPECT_EQ(findProgram("tool.exe").value_or(""), t.path + "/a/Tool");
    fs::remove(t / "a/Tool");
    // The remembered answer a/Tool no longer exists, so the search must run again and go on to the
    // next directory in PATH.
    EXPECT_EQ(findProgram("tool.exe").value_or(""), t.path + "/b/tool");

    // A file the program made is found in another letter case, and forgotten when it goes.
    ASSERT_TRUE(writeWholeFile("mqlproc.txt", "x"));
    EXPECT_EQ(findPath("MQLPROC.TXT").value_or(""), "mqlproc.txt");
    fs::remove(t / "mqlproc.txt");
    // Made by the test helper and not by writeWholeFile, so the lookup has to notice both that the
    // remembered spelling is gone and that another has come.
    mqltest::writeFile(t / "MqlProc.txt", "y");
    EXPECT_EQ(findPath("MQLPROC.TXT").value_or(""), "MqlProc.txt");
}

TEST(Process, AProgramOnTheTerminalGetsTheRealTerminal) {
    auto& h = installHeadless();
    TempDir t;
    fs::current_path(t.path);
    fakeProgram(t.path, "editor", "printf '%s' \"$1\" > seen");
    auto run = runProgram("editor", {"my file.txt"}, Redirections{});
    EXPECT_EQ(run.outcome, ProgramRun::Exited);
    EXPECT_EQ(h.programsWithTerminal, 1);
    EXPECT_EQ(mqltest::readFile(t / "seen"), "my file.txt");

    runProgram("noeditor", {}, Redirections{});
    EXPECT_EQ(h.programsWithTerminal, 1); // not found: the terminal is not handed over
}

// A run off the terminal ends with the program that started it, even when
// that program is killed and has no say; one that is not to end with it
// (the editor) is left running.
TEST(Process, ARunEndsWithTheProgramThatStartedItOnlyWhenDescribedSo) {
    for (bool endWithParent : {true, false}) {
        SCOPED_TRACE(endWithParent);
        TempDir t;
        const std::string pidFile = t.path + "/pid";
        // The number is written under another name and then moved, so whoever sees the pid file
        // finds it complete. exec keeps the process number, so the recorded one belongs to sleep
        // itself.
        const std::string sleeper =
            fakeProgram(t.path, "sleeper",
                        "echo $$ >\"" + pidFile + ".new\"; mv \"" + pidFile + ".new\" \"" +
                            pidFile + "\"; exec sleep 60");
        pid_t starter = fork();
        ASSERT_GE(starter, 0);
        if (starter == 0) {
            RunDescription d;
            d.program = sleeper;
            d.input = "text\n";
            d.ownGroup = true;
            d.endWithParent = endWithParent;
            BackgroundRun run = startRun(d);
            // Waits up to 5 seconds for the sleeper to be running before its starter dies.
            for (int i = 0; i < 500 && !fs::exists(pidFile); ++i)
                usleep(10000);
            // SIGKILL cannot be caught and runs no destructors, so run gets no chance to end its
            // child.
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(starter, &status, 0), starter);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(fs::exists(pidFile));
        const pid_t sleeping = std::stoi(mqltest::readFile(pidFile));
        // Gone, or a zombie waiting for whoever took it over.
        auto ended = [&] {
            std::string stat = mqltest::readFile("/proc/" + std::to_string(sleeping) + "/stat");
            // The program name stands in parentheses and may itself hold spaces or parentheses, so
            // the last one is sought. The state letter comes two characters later, as in "12
            // (sleep) S".
            auto close = stat.rfind(')');
            return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
        };
        bool gone = false;
        // An expected end gets up to 5 seconds and stops the loop early. Survival can only be
        // watched for a while, here 0.2 seconds.
        for (int i = 0; i < (endWithParent ? 500 : 20) && !(gone = ended()); ++i)
            usleep(10000);
        EXPECT_EQ(gone, endWithParent);
        // A survivor would otherwise sleep on for the rest of its 60 seconds.
        if (!gone) kill(sleeping, SIGKILL);
    }
}
