#include "shell/workspace.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "os/files.hpp"
#include "os/process.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

bool EnsureWorkspace(const AppState& s) {
    return !s.workspaceDir.empty() && platform::makePrivateDirectory(s.workspaceDir);
}

std::string ProbeFile(const std::string& name) {
    const std::vector<std::string> names = dirListing(name, false);
    return names.empty() ? std::string() : names.front();
}

std::string CaptureCurrentDirectory(const AppState&) {
    // Asked of the system, not read back from an answer file: a directory
    // name may hold commas, quotes and line ends.
    return platform::currentDirectory();
}

std::string QueryFiglet(const AppState& s, const std::string& arguments, bool wholeLine) {
    // Only the first line is wanted; a FIGlet that has not finished after a
    // few seconds never will.
    const platform::RunLimits limits{std::chrono::seconds(5), 64 * 1024};
    platform::ProgramAnswer answer =
        platform::runForAnswer(s.figletProgram, platform::splitWords(arguments), limits);
    if (answer.run.outcome == platform::ProgramRun::StartFailed)
        throw std::runtime_error(
            "cannot start " + s.figletProgram +
            (answer.run.firstErrorLine.empty() ? "" : ": " + answer.run.firstErrorLine));
    if (!wholeLine) return FirstItemOf(answer.output);
    std::string line = answer.output;
    line.erase(std::min(line.find_first_of("\r\n"), line.size()));
    return line;
}

namespace {

void workspaceNotice(const std::string& base) {
    platform::printLine("ERROR!");
    platform::printLine("");
    platform::printLine("Marqueelab was unable to prepare a temporary directory.");
    platform::printLine("The directory it was attempting to use was " + base + ".");
    platform::printLine("The temporary directory is selected using the TEMP or TMP");
    platform::printLine("environment variables. You may get this message if these");
    platform::printLine("are set incorrectly.");
}

// Whatever an earlier run left in it goes: each run starts empty.
bool freshWorkspace(const std::string& dir) {
    return platform::makePrivateDirectory(dir) && platform::emptyPrivateDirectory(dir);
}

} // namespace

void PrepareWorkspace(AppState& s) {
    const std::string fallback = "/tmp/";
    std::string base;
    for (const char* name : {"TEMP", "TMP", "TMPDIR", "XDG_RUNTIME_DIR"}) {
        base = platform::environment(name);
        if (!base.empty()) break;
    }
    if (base.empty()) {
        platform::printLine("Couldn`t find 'TEMP' or 'TMP' environment variables,");
        platform::printLine("so I`m using the root directory.");
        platform::pauseOneSecond();
        base = fallback;
    }
    base = platform::toPosixSeparators(base);
    // Start-up changes directory to the fonts; a relative base must not move with it.
    if (base.front() != '/') base = platform::currentDirectory() + "/" + base;
    if (base.back() != '/') base += '/';
    if (!freshWorkspace(base + "mqltemp")) {
        workspaceNotice(base);
        base = fallback;
        // Retrying forever, as DOS would, only repeats the notice.
        if (!freshWorkspace(base + "mqltemp")) {
            workspaceNotice(base);
            throw RunEnded{1};
        }
    }
    s.workspaceDir = base + "mqltemp/";
}

void RemoveWorkspace(const AppState& s) {
    // Only the directory made for the run, by its exact name: a second copy
    // may have removed it already, and a user's own MQLTEMP beside it stays.
    if (s.workspaceDir.empty()) return;
    platform::removePrivateDirectory(s.workspaceDir);
}

void EndRun(AppState& s) {
    RemoveWorkspace(s);
    // The screen is always 80x25 here, so the last messages stay as they are.
    platform::setColor(7, 0);
    platform::printLine();
    throw RunEnded{0};
}

} // namespace mql
