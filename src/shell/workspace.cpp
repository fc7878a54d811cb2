#include "shell/workspace.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "os/files.hpp"
#include "os/process.hpp"
#include "os/run_files.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

// The hold on this run's workspace, kept until it is removed.
int heldWorkspace = -1;

void releaseWorkspace() {
    platform::releaseDirectory(heldWorkspace);
    heldWorkspace = -1;
}

} // namespace

bool EnsureWorkspace(const AppState& s) {
    if (s.workspaceDir.empty() || !platform::makePrivateDirectory(s.workspaceDir)) return false;
    if (platform::holdsDirectory(heldWorkspace, s.workspaceDir)) return true;
    // Made again after it was removed under the run: held anew, unless another
    // copy has taken the name meanwhile.
    const int hold = platform::holdDirectory(s.workspaceDir);
    if (hold < 0) return false;
    releaseWorkspace();
    heldWorkspace = hold;
    return true;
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
    platform::RunDescription run;
    run.program = s.figletProgram;
    run.args = platform::splitWords(arguments);
    run.outputLimit = 64 * 1024;
    platform::ProgramAnswer answer = platform::runProgram(run, {std::chrono::seconds(5)});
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

// Private workspaces of copies that ended without removing theirs; one a
// live copy holds stays.
void removeEndedCopies(const std::string& base) {
    for (const auto& name : platform::listDirectories(base, "mqltemp-??????")) {
        const std::string dir = base + name;
        const int hold = platform::holdDirectory(dir);
        if (hold < 0) continue;
        platform::removePrivateDirectory(dir);
        platform::releaseDirectory(hold);
    }
}

// This run's own workspace in the base: mqltemp when no live copy holds it
// and it is ours, else a private one beside it. Empty when neither can be had.
std::string claimWorkspace(const std::string& base) {
    removeEndedCopies(base);
    const std::string shared = base + "mqltemp";
    // Another start may take or remove a directory between our steps: again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (platform::makePrivateDirectory(shared)) {
            const int hold = platform::holdDirectory(shared);
            if (hold >= 0) {
                if (platform::emptyPrivateDirectory(shared)) {
                    heldWorkspace = hold;
                    return shared;
                }
                platform::releaseDirectory(hold);
            }
        }
        const auto own = platform::makeUniqueDirectory(base + "mqltemp-");
        if (!own) return {};
        const int hold = platform::holdDirectory(*own);
        if (hold >= 0) {
            heldWorkspace = hold;
            return *own;
        }
    }
    return {};
}

} // namespace

void PrepareWorkspace(AppState& s) {
    // Without a variable the base is /tmp, as for any POSIX program.
    const std::string fallback = "/tmp/";
    std::string base;
    for (const char* name : {"TEMP", "TMP", "TMPDIR", "XDG_RUNTIME_DIR"}) {
        base = platform::environment(name);
        if (!base.empty()) break;
    }
    if (base.empty()) base = fallback;
    base = platform::toPosixSeparators(base);
    // Start-up changes directory to the fonts; a relative base must not move with it.
    if (base.front() != '/') base = platform::currentDirectory() + "/" + base;
    if (base.back() != '/') base += '/';
    releaseWorkspace();
    std::string dir = claimWorkspace(base);
    if (dir.empty()) {
        workspaceNotice(base);
        base = fallback;
        // Retrying forever, as DOS would, only repeats the notice.
        dir = claimWorkspace(base);
        if (dir.empty()) {
            workspaceNotice(base);
            throw RunEnded{1};
        }
    }
    s.workspaceDir = dir + "/";
}

void RemoveWorkspace(const AppState& s) {
    // Only the directory made for the run, by its exact name, and while it is
    // still held: a user's own MQLTEMP beside it stays.
    if (s.workspaceDir.empty()) return;
    platform::removePrivateDirectory(s.workspaceDir);
    releaseWorkspace();
}

void EndRun(AppState& s) {
    RemoveWorkspace(s);
    // The screen is always 80x25 here, so the last messages stay as they are.
    platform::setColor(7, 0);
    platform::printLine();
    throw RunEnded{0};
}

} // namespace mql
