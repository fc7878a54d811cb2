#include "startup/figlet_check.hpp"

#include "os/paths.hpp"
#include "os/program_lookup.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"

namespace mql {

void CheckFiglet(AppState& s) {
    // Found wherever the command interpreter would run it from (PATH
    // included), so a FIGlet that would run is never refused.
    if (os::findProgram(s.figletProgram)) return;
    pc::beep();
    pc::printLine("Cannot find FIGLET.EXE - Please check you have the correct directory");
    pc::printLine("set in MARQLAB.INI");
    EndRun(s);
}

void ReadFigletVersion(AppState& s) {
    std::string answer = QueryFiglet(s, "-I1");
    // An old FIGlet that does not know -I1 answers nothing.
    if (answer.empty()) answer = "2.0. ";
    std::string version(1, answer.front());
    version += '.';
    if (answer.size() >= 3) version += answer[2];
    version += '.';
    version += answer.back();
    s.figletVersion = version;
    pc::printLine("FIGlet version " + s.figletVersion);
}

bool FindUtf8ControlFile(AppState& s, bool wanted) {
    s.utf8ControlFile.clear();
    if (!wanted) return true;
    std::string dir = QueryFiglet(s, "-I2", true);
    if (dir.empty()) return false;
    // FIGlet is given the file by a path that holds wherever it looks.
    if (dir.front() != '/') dir = s.startDirectory + "/" + dir;
    std::string control = dir + (dir.back() == '/' ? "" : "/") + "utf8.flc";
    if (auto found = os::findPath(control)) control = *found;
    if (!os::isRegularFile(control)) return false;
    s.utf8ControlFile = control;
    return true;
}

} // namespace mql
