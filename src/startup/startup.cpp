#include "startup/startup.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>

#include "console/mouse_driver.hpp"
#include "fonts/font_catalogue.hpp"
#include "mainscreen/command_loop.hpp"
#include "mainscreen/credits.hpp"
#include "mainscreen/info_screens.hpp"
#include "platform/backend.hpp"
#include "platform/files.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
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
    return tail == "-V" || tail == "/V" || tail == "/?" || tail == "-?" || tail == "--VERSION" ||
           tail == "--HELP";
}

void printVersionBox(const AppState& s) {
    const std::string bar(39, '-');
    platform::printLine("." + bar + ".");
    platform::printLine("|   Marqueelab v" + s.versionText + " By Brackenmoorly   |");
    const std::string email = kAuthorEmail;
    std::size_t room = email.size() < 39 ? 39 - email.size() : 0;
    std::string contact = std::string(room / 2, ' ') + email + std::string(room - room / 2, ' ');
    platform::printLine("|" + contact + "|");
    platform::printLine("`" + bar + "'");
}

// MARQLAB.TXT is there and is this program's documentation, so the help
// screen's Ctrl+H and the version box's pointer to it lead somewhere.
void CheckDocumentation(AppState& s) {
    if (auto text = platform::readWholeFile("MARQLAB.TXT")) {
        std::string first = text->substr(0, text->find('\n'));
        if (!first.empty() && first.back() == '\r') first.pop_back();
        if (first == kDocumentationTitle) return;
    }
    platform::printLine("MARQLAB.TXT, the documentation, is missing or is not Marqueelab's own.");
    platform::printLine("Please restore it from the distribution.");
    EndRun(s);
}

std::string settingOr(const char* key, const char* fallback) {
    std::string value = LookupSetting(key);
    return value.empty() ? fallback : value;
}

} // namespace

void StartUp(AppState& s, const std::string& commandTail) {
    s.mousePresent = resetMouse();
    std::copy(kQuips.begin(), kQuips.end(), s.quips.begin());
    s.versionText = "1.15";
    PrepareWorkspace(s);
    const std::string tail = normaliseTail(commandTail);
    s.startDirectory = CaptureCurrentDirectory(s);
    s.customParameters.clear();

    if (isVersionSwitch(tail)) {
        printVersionBox(s);
        platform::printLine("   Please see MARQLAB.TXT for more info");
        EndRun(s);
    }

    EnsureConfigFile(s);
    s.figletProgram = settingOr("figlet", "figlet.exe");
    s.textEditor = settingOr("texteditor", "edit");
    CheckFiglet(s);
    ReadFigletVersion(s);
    CheckDocumentation(s);

    platform::clearScreen();
    s.scrollView = ParseYesNo(LookupSetting("scrollview"));
    s.autoPrevView = ParseYesNo(LookupSetting("autoprevview"));
    s.autoFileView = ParseYesNo(LookupSetting("autofileview"));
    printVersionBox(s);

    // The fonts-directory error exit covers entering it and the splash.
    try {
        EnterFontsDirectory(s, LookupSetting("fonts"));
        VersionScreen(s);
        platform::pauseOneSecond();
    } catch (const std::exception&) {
        FontsDirectoryError(s);
    }

    s.statusMessage = "Welcome to Marqueelab!";
    s.outputWidth = 80;
    ListFonts(s);

    platform::clearScreen();
    s.figureChanged = true;
    s.scrollColumn = 1;
    s.scrollLine = 1;
    if (s.mousePresent) setPointerRange(0, 0, 630, 350);
    CommandLoop(s);
}

bool needsNoTerminal(const std::string& commandTail) {
    return isVersionSwitch(normaliseTail(commandTail));
}

int runMarqueelab(const std::string& commandTail) {
    AppState s;
    try {
        StartUp(s, commandTail);
    } catch (const RunEnded& end) {
        platform::shutdownPlatform();
        return end.status;
    } catch (const std::exception& failure) {
        // Terminal first, then the words; the workspace stays for the next run.
        platform::shutdownPlatform();
        std::fprintf(stderr, "Marqueelab stopped: %s\n", failure.what());
        return 1;
    }
}

} // namespace mql
