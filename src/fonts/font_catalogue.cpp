#include "fonts/font_catalogue.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <string>

#include "os/files.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"

namespace mql {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The name without its last four characters. An item of four or fewer (a
// comma inside a file name can make one) is all base, so no entry is blank.
std::string withoutExtension(const std::string& name) {
    return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}

// The DOS short alias of a name longer than 8.3: six characters, a tilde and
// a number that counts up while the previous entry shares those six.
std::string shortAlias(const std::string& name, const std::string* previousDisplay) {
    std::string stripped;
    for (char c : name)
        if (c != ' ' && c != '.') stripped += c;
    int n = 1;
    if (previousDisplay && previousDisplay->substr(0, 6) == stripped.substr(0, 6)) {
        char eighth = previousDisplay->size() >= 8 ? (*previousDisplay)[7] : '\0';
        n = 1 + (std::isdigit(static_cast<unsigned char>(eighth)) ? eighth - '0' : 0);
    }
    std::string tail = stripped.size() >= 4 ? stripped.substr(stripped.size() - 4) : stripped;
    return stripped.substr(0, 6) + "~" + std::to_string(n) + tail;
}

} // namespace

void FontsDirectoryError(AppState& s) {
    platform::clearScreen();
    platform::printLine("ERROR: Can`t locate fonts directory.");
    platform::printLine("Check the directory you have set in MARQLAB.INI.");
    platform::printLine();
    platform::printLine("Current Fonts Directory: " + s.fontsDirectory);
    EndRun(s);
}

void EnterFontsDirectory(AppState& s, const std::string& fontsSetting) {
    platform::printLine("   Scanning for fonts...");
    std::string value = fontsSetting;
    if (value.empty()) value = "fonts";
    s.fontsDirectory = platform::toPosixSeparators(value);
    while (s.fontsDirectory.size() > 1 && s.fontsDirectory.back() == '/')
        s.fontsDirectory.pop_back();
    try {
        // FIGlet gets the on-disk spelling: fonts=FONTS finds fonts/.
        if (auto found = platform::findPath(s.fontsDirectory)) s.fontsDirectory = *found;
        if (!platform::changeDirectory(s.fontsDirectory)) FontsDirectoryError(s);
    } catch (const std::exception&) {
        FontsDirectoryError(s);
    }
}

void ListFonts(AppState& s) {
    const std::string listFile = s.workspaceDir + "FLFLIST.TMP";
    RunCommand(dirCommand(listFile, "*.FLF", true));
    const std::vector<std::string> items = ReadItems(listFile);

    FontCatalogue& cat = s.fonts;
    cat.fontCount = static_cast<int>(items.size());
    cat.displayName.assign(items.size() + 1, std::string());
    cat.fontPath.assign(items.size() + 1, std::string());
    std::vector<std::size_t> needsCopy;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& listed = items[i];
        // Shown in the screen's code page; FIGlet gets the name as it is on disk.
        std::string shown = platform::fileNameForScreen(listed);
        if (shown.size() > 12) shown = shortAlias(shown, i > 0 ? &cat.displayName[i - 1] : nullptr);
        cat.displayName[i] = lower(withoutExtension(shown));
        // No short aliases on POSIX: FIGlet opens the font by its real name.
        cat.fontPath[i] = s.fontsDirectory + "/" + withoutExtension(listed);
        if (!endsWith(listed, ".flf") && endsWith(lower(listed), ".flf")) needsCopy.push_back(i);
    }

    if (!platform::changeDirectory(s.startDirectory))
        throw std::runtime_error("cannot return to the start directory " + s.startDirectory);

    // FIGlet only ever opens "<name>.flf" in lower case, so a font listed as
    // STANDARD.FLF is handed to it as a copy in the workspace.
    for (std::size_t i : needsCopy) {
        if (!platform::isRegularFile(s.fontsDirectory + "/" + items[i])) continue;
        std::string copy = s.workspaceDir + "mqlfont" + std::to_string(i);
        RunCommand(copyCommand(s.fontsDirectory + "/" + items[i], copy + ".flf"));
        cat.fontPath[i] = copy;
    }

    RunCommand(delCommand(s.workspaceDir + "flflist.tmp", true));

    if (cat.fontCount == 0) {
        // Nothing could be rendered without a font.
        platform::clearScreen();
        platform::printLine("ERROR: No FIGlet fonts (*.flf) found in the fonts directory.");
        platform::printLine("Current Fonts Directory: " + s.fontsDirectory);
        EndRun(s);
    }

    platform::clearScreen();
    s.fontIndex = 0;
    // The count runs up where the eye can follow it: a terminal shown every
    // number of five thousand spends its time painting.
    using clock = std::chrono::steady_clock;
    auto lastShown = clock::time_point{};
    for (int i = 0; i <= cat.fontCount; ++i) {
        platform::locate(1, 1);
        platform::print("Found " + std::to_string(i) + " fonts");
        if (i == cat.fontCount || clock::now() - lastShown >= std::chrono::milliseconds(30)) {
            platform::showScreen();
            lastShown = clock::now();
        }
        if (cat.displayName[i] == "standard") s.fontIndex = i;
    }
}

} // namespace mql
