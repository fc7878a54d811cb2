#include "shell/text_editor.hpp"

#include <cctype>
#include <vector>

#include "os/child_start.hpp"
#include "os/paths.hpp"
#include "os/program_lookup.hpp"
#include "pc/screen.hpp"
#include "shell/command_line.hpp"

namespace mql {

namespace {

using namespace pc;
using namespace os;

bool isDosEdit(const std::string& command) {
    std::string lower;
    for (char c : command)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "edit";
}

bool programFound(const std::string& command) {
    std::vector<std::string> words = splitWords(command);
    return !words.empty() && findProgram(words.front());
}

// DOS's own editor is seldom on a POSIX system: the user's usual editor
// stands in for it, the first of these that can be found; vi as the last.
std::string editorCommand(const std::string& setting) {
    if (!isDosEdit(setting) || programFound(setting)) return setting;
    for (std::string candidate :
         {environment("VISUAL"), environment("EDITOR"), std::string("sensible-editor")})
        if (programFound(candidate)) return candidate;
    return "vi";
}

// True when the editor could not be found or could not become a program.
bool editorMissing(const AppState& s, const std::string& file) {
    setColor(15, 0);
    clearScreen();
    const std::string command = editorCommand(s.textEditor);
    std::vector<std::string> words = splitWords(command);
    // A setting that names no program at all is an editor that cannot be found.
    if (words.empty()) return true;
    std::string program = words.front();
    std::vector<std::string> args(words.begin() + 1, words.end());
    if (!file.empty()) args.push_back(file);
    ProgramRun run = RunCommand(programCommand(program, std::move(args), Redirections{}));
    // An editor that could not become a program is as good as missing.
    return run.outcome == ProgramRun::NotFound || run.outcome == ProgramRun::ExecFailed;
}

} // namespace

bool RunTextEditor(AppState& s, const std::string& file) {
    const bool missing = editorMissing(s, file);
    if (missing) s.statusMessage = "The text editor specified in MARQLAB.INI could not be found.";
    return missing;
}

} // namespace mql
