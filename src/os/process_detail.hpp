// The parts the run files share (not for use outside src/os): the
// child's set-up and the wait the waited-for run shares with the others.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/child_start.hpp"

namespace mql::os::detail {

struct ChildSetup {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* shellArgv = nullptr; // "/bin/sh path args...", tried on ENOEXEC
    int in = -1, out = -1, err = -1;  // -1: the parent's own
    std::uint64_t fileSizeLimit = 0;
    bool endWithParent = false;
    bool ownGroup = false;
};

// The argument vectors, built before the fork: the child may not allocate.
struct Argv {
    std::vector<std::string> store;
    std::vector<char*> argv, shellArgv;
    Argv(const std::string& program, const std::vector<std::string>& args) {
        store.push_back(program);
        store.insert(store.end(), args.begin(), args.end());
        store.push_back("sh");
        for (size_t i = 0; i + 1 < store.size(); ++i)
            argv.push_back(store[i].data());
        argv.push_back(nullptr);
        shellArgv.push_back(store.back().data());
        for (size_t i = 0; i + 1 < store.size(); ++i)
            shellArgv.push_back(store[i].data());
        shellArgv.push_back(nullptr);
    }
};

int openOutput(const Redirections& r);
int openNull(int flags);
int openInput(const std::string& in);
// Standard input for a run: the open file when one is given (a reading of
// its own from the start), else the named file as openInput; -1 when the
// open file cannot be read again.
int openRunInput(const Redirections& r);
void closeIf(int& fd);
bool runsWithShell(const std::string& path);
// Makes the child and execs the program in it: the one place a process is
// made. Answers 0 or the error of the start; an exec error comes back from
// the call itself, the child already reaped.
int spawnChild(const ChildSetup& c, pid_t& pid);
int statusOf(int w);
int waitChild(pid_t pid);
std::string cannotStart(const std::string& program, int e);
ProgramRun notFound(std::string_view word, const Redirections& redirect);
std::string firstLineOf(std::string_view text);
constexpr std::string_view kBadCommand = "Bad command or file name\r\n";

// Hands the set-up to a spawner thread (background_run.cpp); false when
// there is none, and the caller makes the child itself.
bool startAside(BackgroundRun& run, const std::string& program,
                const std::vector<std::string>& args, const ChildSetup& setup);
void waitForRunsImpl(const std::vector<BackgroundRun*>& runs, std::chrono::milliseconds timeout,
                     bool watchInput);

} // namespace mql::os::detail
