#include "startup/startup.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "fonts/font_catalogue.hpp"
#include "mainscreen/command_loop.hpp"
#include "mainscreen/credits.hpp"
#include "mainscreen/info_screens.hpp"
#include "os/files.hpp"
#include "os/paths.hpp"
#include "os/run_files.hpp"
#include "paint/colour_recipe.hpp"
#include "pc/backend.hpp"
#include "pc/code_page.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"
#include "startup/config_file.hpp"
#include "startup/figlet_check.hpp"

namespace mql {

namespace {

// The first line of MARQLAB.TXT: how start-up knows the file is ours.
constexpr const char* kDocumentationTitle = "MARQUEELAB - an interactive front end for FIGlet";

constexpr std::array<const char*, 10> kQuips = {
    "We interrupt this program to be generally annoying and irritating.",
    "Why does DOS never say EXCELLENT command or file name?",
    "52 men walked into a bar. You would have thought the second would have ducked!",
    "Never try to cross a chasm in two leaps.",
    "Can't load BREAKFAST.SYS. Cereal Port Failure.",
    "Shell to DOS... Come in DOS, do you copy? Shell to DOS...",
    "Reality is merely a state of mind.",
    "Error loading REALITY.SYS. Universe Halted",
    "Beatings will continue until morale improves",
    "I always wanted to be somebody, but I should have been more specific.",
};

// Leading blanks dropped, a to z in capitals; nothing else changes.
std::string normaliseTail(const std::string& tail) {
    std::string t = tail.substr(std::min(tail.find_first_not_of(' '), tail.size()));
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
}

bool isVersionSwitch(const std::string& tail) {
    return tail == "-V" || tail == "/V" || tail == "/?" || tail == "-?" || tail == "--VERSION";
}

bool isHelpSwitch(const std::string& tail) {
    return tail == "--HELP" || tail == "-H";
}

void printVersionBox(const AppState& s) {
    const std::string bar(39, '-');
    pc::printLine("." + bar + ".");
    pc::printLine("|   Marqueelab v" + s.versionText + " By Brackenmoorly   |");
    const std::string email = kAuthorEmail;
    std::size_t room = email.size() < 39 ? 39 - email.size() : 0;
    std::string contact = std::string(room / 2, ' ') + email + std::string(room - room / 2, ' ');
    pc::printLine("|" + contact + "|");
    pc::printLine("`" + bar + "'");
}

// An installed program's files: share/ beside the directory that holds it,
// so an unpacked or relocated tree finds its own.
std::string installedShareDirectory() {
    std::string bin = os::executableDirectory();
    if (bin.empty()) return "";
    return bin.substr(0, bin.find_last_of('/')) + "/share";
}

// MARQLAB.TXT in the current directory, else the installed one; the first
// when neither is there, so the check below says it is missing.
std::string findDocumentation(const std::string& shareDir) {
    const std::string here = "MARQLAB.TXT";
    if (!ProbeFile(here).empty() || shareDir.empty()) return here;
    auto installed = os::findPath(shareDir + "/doc/marqlab/MARQLAB.TXT");
    return installed && os::isRegularFile(*installed) ? *installed : here;
}

// What --help prints: the usage, the options, the files and the environment.
// Every line fits an 80-column terminal.
constexpr const char* kHelpLines[] = {
    "Usage: marqlab [-v | --version | -h | --help]",
    "A full-screen front end for FIGlet: type text, pick a font, and see it",
    "rendered as banner letters on an 80x25 colour screen.",
    "",
    "Options:",
    "  -v, --version        print the version and end (also /v, -?, /?; any case)",
    "  -h, --help           print this help and end",
    "  Any other word after the program name is ignored.",
    "",
    "Files:",
    "  MARQLAB.INI          the settings: the first found in the current directory,",
    "                       in $XDG_CONFIG_HOME/marqlab/ (~/.config/marqlab/), or",
    "                       the installed default (/usr/share/marqlab/ under /usr)",
    "  MARQLAB.TXT          the documentation: in the current directory, else the",
    "                       installed one (/usr/share/doc/marqlab/ under /usr)",
    "  FIGURE.TXT, FILEFIG.TXT, PREV.TXT, COMMENT.TXT",
    "                       the FIGures, written to the current directory",
    "",
    "Environment:",
    "  TEMP, TMP, TMPDIR, XDG_RUNTIME_DIR",
    "                       the first set holds the workspace mqltemp, else /tmp",
    "  XDG_CONFIG_HOME      the user's settings directory (default ~/.config)",
    "  VISUAL, EDITOR       the editor when texteditor=edit finds no program edit",
    "  MARQLAB_NOMOUSE      when set, no mouse: the terminal's selection works",
    "  MARQLAB_NOCLIPBOARD  when set, Alt+C is an ordinary unbound key",
    "  TERM                 the terminal type; the terminal must use UTF-8, and",
    "                       Alt must send Escape (xterm: metaSendsEscape)",
    "",
    "See man marqlab and MARQLAB.TXT. marqlab-keys shows what a terminal sends.",
};

// MARQLAB.TXT is there and is this program's documentation, so the help
// screen's Ctrl+H and the version box's pointer to it lead somewhere.
void CheckDocumentation(AppState& s) {
    if (auto text = os::readWholeFile(s.documentationFile)) {
        std::string first = text->substr(0, text->find('\n'));
        if (!first.empty() && first.back() == '\r') first.pop_back();
        if (first == kDocumentationTitle) return;
    }
    pc::printLine("MARQLAB.TXT, the documentation, is missing or is not Marqueelab's own.");
    pc::printLine("Please restore it from the distribution.");
    EndRun(s);
}

std::string settingOr(const AppState& s, const char* key, const char* fallback) {
    std::string value = LookupSetting(key, s.settings);
    return value.empty() ? fallback : value;
}

// The directory of a settings file found elsewhere, ending in '/'; empty for
// the current directory's own file, whose relative paths stay as written.
std::string settingsDirectory(const AppState& s) {
    const std::size_t slash = s.configFile.rfind('/');
    return slash == std::string::npos ? "" : s.configFile.substr(0, slash + 1);
}

bool isRelative(const std::string& path) {
    const std::string posix = os::toPosixSeparators(path);
    return !posix.empty() && posix.front() != '/';
}

// Relative paths in a settings file count from the directory that holds it.
std::string besideConfigFile(const AppState& s, const std::string& path) {
    return isRelative(path) ? settingsDirectory(s) + path : path;
}

// Only a program word with a directory part is a path; a bare name is
// looked for as the command interpreter does.
std::string programBesideConfigFile(const AppState& s, const std::string& program) {
    const bool path = os::toPosixSeparators(program).find('/') != std::string::npos;
    return path ? besideConfigFile(s, program) : program;
}

// The editor's program word moved the same way, the directory quoted so it
// stays one word whatever blanks it holds.
std::string editorBesideConfigFile(const AppState& s, const std::string& command) {
    const std::string dir = settingsDirectory(s);
    const std::string first = command.substr(0, command.find_first_of(" \t"));
    if (dir.empty() || first.find('"') != std::string::npos ||
        programBesideConfigFile(s, first) == first)
        return command;
    return "\"" + dir + "\"" + command;
}

// A switch that is off unless the settings say yes: a file written before
// it existed keeps today's behaviour.
bool switchedOn(const AppState& s, const char* key) {
    const std::string value = LookupSetting(key, s.settings);
    return !value.empty() && ParseYesNo(value);
}

} // namespace

int viewLinesOf(std::string value) {
    // A whole number between blanks, read without overflow; anything else is the default.
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
        return kDefaultViewLines;
    const int n = std::stoi(value);
    if (n < 1) return kDefaultViewLines;
    return std::min(n, kMostViewLines);
}

namespace {

// fontdirs: directories separated by ';' (a comma ends the setting's item);
// "~/" is the home directory, a relative one counts from the settings file.
std::vector<std::string> fontDirectoriesOf(const AppState& s, const std::string& value) {
    std::vector<std::string> dirs;
    for (std::size_t start = 0; start <= value.size();) {
        std::size_t end = std::min(value.find(';', start), value.size());
        std::string dir = os::toPosixSeparators(value.substr(start, end - start));
        start = end + 1;
        dir.erase(0, std::min(dir.find_first_not_of(' '), dir.size()));
        while (!dir.empty() && dir.back() == ' ')
            dir.pop_back();
        if (dir == "~" || dir.rfind("~/", 0) == 0) {
            const std::string home = os::environment("HOME");
            if (home.empty()) continue;
            dir = home + dir.substr(1);
        }
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        if (dir.empty()) continue;
        dir = besideConfigFile(s, dir);
        // FIGlet gets the on-disk spelling, as for the fonts directory.
        if (auto found = os::findPath(dir)) dir = *found;
        dirs.push_back(dir);
    }
    return dirs;
}

} // namespace

void ReadFontSettings(AppState& s) {
    s.tlfFonts = switchedOn(s, "tlffonts");
    s.longNames = switchedOn(s, "longnames");
    s.fontDirectories = fontDirectoriesOf(s, LookupSetting("fontdirs", s.settings));
    // A settings file from before the sample leaves the chooser as it was.
    const std::string fontSample = LookupSetting("fontsample", s.settings);
    s.fontSample = !fontSample.empty() && ParseYesNo(fontSample);
}

void ReadEnvironmentSwitches(AppState& s) {
    const std::string jobs = os::environment("MARQLAB_JOBS");
    if (!jobs.empty()) s.figletJobs = std::max(1, std::atoi(jobs.c_str()));
    s.noClipboard = !os::environment("MARQLAB_NOCLIPBOARD").empty();
}

void StartUp(AppState& s, const std::string& commandTail) {
    s.mousePresent = resetMouse();
    std::copy(kQuips.begin(), kQuips.end(), s.quips.begin());
    s.versionText = "1.15";
    const std::string tail = normaliseTail(commandTail);
    // Answered before the workspace is made, so help works wherever it cannot be.
    if (isHelpSwitch(tail)) {
        for (const char* line : kHelpLines)
            pc::printLine(line);
        throw RunEnded{0};
    }
    const std::string shareDir = installedShareDirectory();
    // The version too is answered without a workspace.
    if (isVersionSwitch(tail)) {
        printVersionBox(s);
        pc::printLine("   Please see " + findDocumentation(shareDir) + " for more info");
        EndRun(s);
    }
    ReadEnvironmentSwitches(s);
    PrepareWorkspace(s);
    s.startDirectory = CaptureCurrentDirectory(s);
    // Scratch output that copies killed mid-run left beside the FIGures.
    os::removeEndedScratch("", ".mqlout-");
    s.customParameters.clear();
    s.commentStyle = "//";

    s.documentationFile = findDocumentation(shareDir);

    EnsureConfigFile(s, shareDir);
    s.figletProgram = programBesideConfigFile(s, settingOr(s, "figlet", "figlet.exe"));
    s.textEditor = editorBesideConfigFile(s, settingOr(s, "texteditor", "edit"));
    CheckFiglet(s);
    ReadFigletVersion(s);
    const bool utf8Found = FindUtf8ControlFile(s, switchedOn(s, "utf8"));
    pc::setUnicodeText(!s.utf8ControlFile.empty());
    CheckDocumentation(s);

    pc::clearScreen();
    s.scrollView = ParseYesNo(LookupSetting("scrollview", s.settings));
    s.autoPrevView = ParseYesNo(LookupSetting("autoprevview", s.settings));
    s.autoFileView = ParseYesNo(LookupSetting("autofileview", s.settings));
    s.viewLines = viewLinesOf(LookupSetting("viewlines", s.settings));
    ReadFontSettings(s);
    // colour=: the recipe Alt+P starts from; one that does not parse is none.
    const std::string colour = LookupSetting("colour", s.settings);
    const bool colourParses = paint::parseColourRecipe(colour).has_value();
    s.colourRecipe = colourParses ? colour : "";
    printVersionBox(s);

    // The fonts-directory error exit covers entering it and the splash.
    try {
        EnterFontsDirectory(s, besideConfigFile(s, settingOr(s, "fonts", "fonts")));
        VersionScreen(s);
        pc::pauseOneSecond();
    } catch (const std::exception&) {
        FontsDirectoryError(s);
    }

    s.statusMessage = "Welcome to Marqueelab!";
    if (!colourParses)
        s.statusMessage.second = "colour= in MARQLAB.INI is not a colour recipe: none used";
    if (!utf8Found) {
        // Both wrong: the second row is filled out, so the wrap starts this on
        // the bottom row.
        std::string& second = s.statusMessage.second;
        if (!second.empty())
            second +=
                std::string(static_cast<size_t>(pc::kScreenCols - pc::textColumns(second)), ' ');
        second += "utf8=yes, but FIGlet has no utf8.flc: text goes to it in ISO 8859-1.";
    }
    s.outputWidth = 80;
    ListFonts(s);

    pc::clearScreen();
    s.figureChanged = true;
    s.scrollColumn = 1;
    s.scrollLine = 1;
    if (s.mousePresent) setPointerRange(0, 0, 630, 350);
    CommandLoop(s);
}

bool needsNoTerminal(const std::string& commandTail) {
    const std::string tail = normaliseTail(commandTail);
    return isVersionSwitch(tail) || isHelpSwitch(tail);
}

int runMarqueelab(const std::string& commandTail) {
    AppState s;
    try {
        StartUp(s, commandTail);
    } catch (const RunEnded& end) {
        pc::shutdownPlatform();
        return end.status;
    } catch (const pc::QuitRequested&) {
        RemoveWorkspace(s);
        pc::shutdownPlatform();
        return 0;
    } catch (const std::exception& failure) {
        // Terminal first, then the words; the workspace stays for the next run.
        pc::shutdownPlatform();
        std::fprintf(stderr, "Marqueelab stopped: %s\n", pc::printableUtf8(failure.what()).c_str());
        return 1;
    }
}

} // namespace mql
