#include "shell/workspace.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "os/child_start.hpp"
#include "os/files.hpp"
#include "os/foreground_run.hpp"
#include "os/paths.hpp"
#include "os/program_lookup.hpp"
#include "os/run_files.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

// The hold on this run's workspace, kept until it is removed.
int heldWorkspace = -1;

void releaseWorkspace() {
    os::releaseDirectory(heldWorkspace);
    heldWorkspace = -1;
}

} // namespace

void LinkCatalogueFonts(AppState& s) {
    for (const auto& [index, file] : s.fonts.linked) {
        const std::string link = s.workspaceDir + "mqlfont" + std::to_string(index);
        std::string suffix = file.substr(file.size() - 4);
        for (char& c : suffix)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        os::makeLink(file, link + suffix);
        s.fonts.entries[static_cast<size_t>(index)].fontPath = link;
    }
}

bool EnsureWorkspace(AppState& s) {
    if (s.workspaceDir.empty()) return false;
    if (os::holdsDirectory(heldWorkspace, s.workspaceDir) && os::isPrivateDirectory(s.workspaceDir))
        return true;
    // Removed under the run: made again and held anew, unless another copy
    // has taken the name meanwhile.
    if (os::makePrivateDirectory(s.workspaceDir)) {
        const int hold = os::holdDirectory(s.workspaceDir);
        if (hold >= 0) {
            releaseWorkspace();
            heldWorkspace = hold;
            LinkCatalogueFonts(s);
            return true;
        }
    }
    // Gone for good: a private one beside it, as a start-up finding the name
    // taken would make.
    std::string dir = s.workspaceDir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const std::string base = dir.substr(0, dir.rfind('/') + 1);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const auto own = os::makeUniqueDirectory(base + "mqltemp-");
        if (!own) return false;
        const int hold = os::holdDirectory(*own);
        if (hold < 0) continue;
        releaseWorkspace();
        heldWorkspace = hold;
        s.workspaceDir = *own + "/";
        LinkCatalogueFonts(s);
        return true;
    }
    return false;
}

std::string ProbeFile(const std::string& name) {
    const std::vector<std::string> names = dirListing(name, false);
    return names.empty() ? std::string() : names.front();
}

std::string CaptureCurrentDirectory(const AppState&) {
    // Asked of the system, not read back from an answer file: a directory
    // name may hold commas, quotes and line ends.
    return os::currentDirectory();
}

std::string QueryFiglet(const AppState& s, const std::string& arguments, bool wholeLine) {
    // Only the first line is wanted; a FIGlet that has not finished after a
    // few seconds never will.
    os::RunDescription run;
    run.program = s.figletProgram;
    run.args = os::splitWords(arguments);
    run.outputLimit = 64 * 1024;
    os::ProgramAnswer answer = os::runProgram(run, {std::chrono::seconds(5)});
    if (answer.run.outcome == os::ProgramRun::StartFailed)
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
    pc::printLine("ERROR!");
    pc::printLine("");
    pc::printLine("Marqueelab was unable to prepare a temporary directory.");
    pc::printLine("The directory it was attempting to use was " + base + ".");
    pc::printLine("The temporary directory is selected using the TEMP or TMP");
    pc::printLine("environment variables. You may get this message if these");
    pc::printLine("are set incorrectly.");
}

// Private workspaces of copies that ended without removing theirs; one a
// live copy holds stays.
void removeEndedCopies(const std::string& base) {
    for (const auto& name : os::listDirectories(base, "mqltemp-??????")) {
        const std::string dir = base + name;
        const int hold = os::holdDirectory(dir);
        if (hold < 0) continue;
        os::removePrivateDirectory(dir);
        os::releaseDirectory(hold);
    }
}

// This run's own workspace in the base: mqltemp when no live copy holds it
// and it is ours, else a private one beside it. Empty when neither can be had.
std::string claimWorkspace(const std::string& base) {
    removeEndedCopies(base);
    const std::string shared = base + "mqltemp";
    // Another start may take or remove a directory between our steps: again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (os::makePrivateDirectory(shared)) {
            const int hold = os::holdDirectory(shared);
            if (hold >= 0) {
                if (os::emptyPrivateDirectory(shared)) {
                    heldWorkspace = hold;
                    return shared;
                }
                os::releaseDirectory(hold);
            }
        }
        const auto own = os::makeUniqueDirectory(base + "mqltemp-");
        if (!own) return {};
        const int hold = os::holdDirectory(*own);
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
        base = os::environment(name);
        if (!base.empty()) break;
    }
    if (base.empty()) base = fallback;
    base = os::toPosixSeparators(base);
    // Start-up changes directory to the fonts; a relative base must not move with it.
    if (base.front() != '/') base = os::currentDirectory() + "/" + base;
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
    os::removePrivateDirectory(s.workspaceDir);
    releaseWorkspace();
}

void EndRun(AppState& s) {
    RemoveWorkspace(s);
    // The screen is always 80x25 here, so the last messages stay as they are.
    pc::setColor(7, 0);
    pc::printLine();
    throw RunEnded{0};
}

} // namespace mql
