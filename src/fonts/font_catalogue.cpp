#include "fonts/font_catalogue.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

#include "os/paths.hpp"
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
// a number that counts up while the previous entry shares those six. One name
// is one font: where that would give a name already taken (in any letter
// case, anywhere before), the number goes on counting until the name is free.
// `taken` holds the lower-case display names so far; the one chosen joins it.
std::string shortAlias(const std::string& name, const std::string* previousDisplay,
                       std::set<std::string>& taken) {
    std::string stripped;
    for (char c : name)
        if (c != ' ' && c != '.') stripped += c;
    int n = 1;
    if (previousDisplay && previousDisplay->substr(0, 6) == stripped.substr(0, 6)) {
        char eighth = previousDisplay->size() >= 8 ? (*previousDisplay)[7] : '\0';
        n = 1 + (std::isdigit(static_cast<unsigned char>(eighth)) ? eighth - '0' : 0);
    }
    const std::string stem = stripped.substr(0, 6) + "~";
    while (taken.count(lower(stem + std::to_string(n))))
        ++n;
    taken.insert(lower(stem + std::to_string(n)));
    std::string tail = stripped.size() >= 4 ? stripped.substr(stripped.size() - 4) : stripped;
    return stem + std::to_string(n) + tail;
}

} // namespace

void FontsDirectoryError(AppState& s) {
    pc::clearScreen();
    pc::printLine("ERROR: Can`t locate fonts directory.");
    pc::printLine("Check the directory you have set in MARQLAB.INI.");
    pc::printLine();
    pc::printLine("Current Fonts Directory: " + s.fontsDirectory);
    EndRun(s);
}

void EnterFontsDirectory(AppState& s, const std::string& fontsSetting) {
    pc::printLine("   Scanning for fonts...");
    std::string value = fontsSetting;
    if (value.empty()) value = "fonts";
    s.fontsDirectory = os::toPosixSeparators(value);
    while (s.fontsDirectory.size() > 1 && s.fontsDirectory.back() == '/')
        s.fontsDirectory.pop_back();
    try {
        // FIGlet gets the on-disk spelling: fonts=FONTS finds fonts/.
        if (auto found = os::findPath(s.fontsDirectory)) s.fontsDirectory = *found;
        if (!os::changeDirectory(s.fontsDirectory)) FontsDirectoryError(s);
    } catch (const std::exception&) {
        FontsDirectoryError(s);
    }
}

namespace {

// One font file found: the directory FIGlet is given and the name as listed.
struct FoundFont {
    std::string directory;
    std::string file;
};

// The fonts of one directory, .tlf ones when asked, in no order. FIGlet opens
// "<name>.flf" before "<name>.tlf", so a .tlf of a name a .flf here has is
// never its font.
std::vector<FoundFont> fontsIn(const std::string& listed, const std::string& directory, bool tlf) {
    std::vector<FoundFont> found;
    std::set<std::string> flfNames;
    for (std::string& name : os::listFiles(listed, "*.FLF", false)) {
        flfNames.insert(lower(withoutExtension(name)));
        found.push_back({directory, std::move(name)});
    }
    if (tlf)
        for (std::string& name : os::listFiles(listed, "*.TLF", false))
            if (!flfNames.count(lower(withoutExtension(name))))
                found.push_back({directory, std::move(name)});
    return found;
}

// A name as the screen can show it: in the code page, or with Unicode text
// every character as itself; '?' for a control character and a byte that
// is no character.
std::string shownName(const std::string& listed) {
    if (!pc::unicodeText()) {
        std::string shown = os::fileNameForScreen(listed);
        for (char& c : shown)
            if (static_cast<uint8_t>(c) < ' ' || c == 127) c = '?';
        return pc::cp437ToUtf8(shown);
    }
    std::string shown;
    for (size_t i = 0; i < listed.size();) {
        pc::Utf8Char u = pc::decodeUtf8(std::string_view(listed).substr(i));
        const bool whole = u.status == pc::Utf8Char::Whole;
        shown += whole && u.cp >= ' ' && u.cp != 127 ? listed.substr(i, u.length) : "?";
        i += whole ? u.length : 1;
    }
    return shown;
}

// A name that needs no alias, as it is kept taken; empty for one that does.
std::string shortNameTaken(const std::string& file) {
    const std::string dos = pc::utf8ToCp437(shownName(file));
    return dos.size() <= 12 ? lower(withoutExtension(dos)) : std::string();
}

} // namespace

std::string fontDisplayName(const std::string& file, const std::string& previous, bool longNames,
                            std::set<std::string>* taken) {
    const std::string shown = shownName(file);
    // The name FIGlet's -f takes.
    if (longNames) return withoutExtension(shown);
    std::string dos = pc::utf8ToCp437(shown);
    if (dos.size() > 12) {
        std::set<std::string> none;
        const std::string before = pc::utf8ToCp437(previous);
        dos = shortAlias(dos, previous.empty() ? nullptr : &before, taken ? *taken : none);
    }
    return pc::cp437ToUtf8(lower(withoutExtension(dos)));
}

void ListFonts(AppState& s) {
    // Read from the directory itself: a name is one entry whatever it holds.
    std::vector<FoundFont> found = fontsIn(".", s.fontsDirectory, s.tlfFonts);

    if (!os::changeDirectory(s.startDirectory))
        throw std::runtime_error("cannot return to the start directory " + s.startDirectory);

    // Further directories add the names not listed yet; a missing one adds none.
    std::set<std::string> listed;
    for (const FoundFont& f : found)
        listed.insert(lower(withoutExtension(f.file)));
    for (const std::string& dir : s.fontDirectories) {
        std::vector<FoundFont> more = fontsIn(dir, dir, s.tlfFonts);
        std::sort(more.begin(), more.end(), [](const FoundFont& a, const FoundFont& b) {
            return os::nameLess(a.file, b.file);
        });
        std::set<std::string> here;
        for (FoundFont& f : more) {
            const std::string name = lower(withoutExtension(f.file));
            if (listed.count(name)) continue;
            here.insert(name);
            found.push_back(std::move(f));
        }
        listed.insert(here.begin(), here.end());
    }
    std::stable_sort(found.begin(), found.end(), [](const FoundFont& a, const FoundFont& b) {
        return os::nameLess(a.file, b.file);
    });

    FontCatalogue& cat = s.fonts;
    cat.entries.assign(found.size(), FontEntry{});
    cat.linked.clear();
    // Short names are taken from the start, so no alias can take one a font
    // further down has.
    std::set<std::string> taken;
    for (const FoundFont& f : found)
        if (std::string name = shortNameTaken(f.file); !name.empty()) taken.insert(name);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::string& file = found[i].file;
        // FIGlet gets the name as it is on disk.
        cat.entries[i].displayName = fontDisplayName(
            file, i > 0 ? cat.entries[i - 1].displayName : std::string(), s.longNames, &taken);
        // No short aliases on POSIX: FIGlet opens the font by its real name.
        cat.entries[i].fontPath = found[i].directory + "/" + withoutExtension(file);
        // FIGlet drops a .flf or .tlf it is given: a name that ends in one
        // before its own goes with its own, or FIGlet would open another file.
        const std::string base = lower(withoutExtension(file));
        if (endsWith(base, ".flf") || endsWith(base, ".tlf"))
            cat.entries[i].fontPath = found[i].directory + "/" + file;
        // FIGlet only ever opens "<name>.flf" or "<name>.tlf" in lower case,
        // so a font listed as STANDARD.FLF is handed to it through a link in
        // the workspace: never a copy, which a huge font would fill it with.
        const std::string suffix = lower(file.substr(file.size() - 4));
        if (endsWith(file, suffix)) continue;
        std::string source = found[i].directory + "/" + file;
        if (!os::isRegularFile(source)) continue;
        if (source.front() != '/') source = os::currentDirectory() + "/" + source;
        cat.linked.emplace_back(static_cast<int>(i), source);
    }
    LinkCatalogueFonts(s);

    RunCommand(delCommand(s.workspaceDir + "flflist.tmp", true));

    if (cat.entries.empty()) {
        // Nothing could be rendered without a font.
        pc::clearScreen();
        pc::printLine("ERROR: No FIGlet fonts (*.flf) found in the fonts directory.");
        pc::printLine("Current Fonts Directory: " + s.fontsDirectory);
        EndRun(s);
    }

    pc::clearScreen();
    s.fontIndex = 0;
    // The count runs up where the eye can follow it: a terminal shown every
    // number of five thousand spends its time painting.
    using clock = std::chrono::steady_clock;
    auto lastShown = clock::time_point{};
    const int count = fontCount(cat);
    for (int i = 0; i <= count; ++i) {
        pc::locate(1, 1);
        pc::print("Found " + std::to_string(i) + " fonts");
        if (i == count || clock::now() - lastShown >= std::chrono::milliseconds(30)) {
            pc::showScreen();
            lastShown = clock::now();
        }
        if (i < count && lower(cat.entries[static_cast<size_t>(i)].displayName) == "standard")
            s.fontIndex = i;
    }
}

} // namespace mql
