#include "shell/workspace.hpp"

#include <exception>

#include "platform/files.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"

namespace mql {

std::string ProbeFile(const AppState& s, const std::string& name) {
    std::string answer = s.workspaceDir + "FIGCHK.TMP";
    // An answer file that could not be written would still hold an earlier probe's name.
    if (RunCommand(dirCommand(answer, name, false)).status != 0) return {};
    return ReadFirstItem(answer);
}

std::string CaptureCurrentDirectory(const AppState& s) {
    std::string answer = s.workspaceDir + "figcd.tmp";
    if (RunCommand(cdCommand(answer)).status != 0) return {};
    return ReadFirstItem(answer);
}

std::string QueryFiglet(const AppState& s, const std::string& arguments) {
    std::string answerFile = s.workspaceDir + "mqlco.tmp";
    platform::Redirections r;
    r.out = answerFile;
    CommandLine line = programCommand(s.figletProgram, platform::splitWords(arguments), r);
    std::string answer;
    try {
        RunCommand(line);
        answer = ReadFirstItem(answerFile);
    } catch (const std::exception&) {
        RunCommand(delCommand(answerFile, false));
        throw;
    }
    RunCommand(delCommand(answerFile, false));
    return answer;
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
    if (!platform::makePrivateDirectory(base + "mqltemp")) {
        workspaceNotice(base);
        base = fallback;
        // Retrying forever, as DOS would, only repeats the notice.
        if (!platform::makePrivateDirectory(base + "mqltemp")) {
            workspaceNotice(base);
            throw RunEnded{1};
        }
    }
    s.workspaceDir = base + "mqltemp/";
}

void RemoveWorkspace(const AppState& s) {
    std::string path = s.workspaceDir;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // Never the root or the current directory.
    if (path.empty()) return;
    RunCommand(deltreeCommand(path));
}

void EndRun(AppState& s) {
    RemoveWorkspace(s);
    // The screen is always 80x25 here, so the last messages stay as they are.
    platform::setColor(7, 0);
    platform::printLine();
    throw RunEnded{0};
}

} // namespace mql
