#include "startup/config_file.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "os/files.hpp"
#include "os/paths.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/command_line.hpp"
#include "shell/workspace.hpp"

namespace mql {

namespace {

constexpr const char* kConfigName = "MARQLAB.INI";
// Six settings need a few hundred bytes; a file far past that is not a
// setup file.
constexpr size_t kConfigBound = size_t{64} << 10;

// Some editors start a UTF-8 file with a byte-order mark; it is not part of
// the first line.
std::string withoutByteOrderMark(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

Settings ReadSettings(const std::string& file, bool* cut) {
    bool more = false;
    std::string text = os::readFileStart(file, kConfigBound, &more).value_or("");
    if (more) text.erase(text.find_last_of("\r\n") + 1);
    if (cut) *cut = more;
    Settings settings;
    for (const std::string& item : ItemsOf(withoutByteOrderMark(std::move(text)))) {
        // One stray line must not throw away every setting, so blank items and
        // items without "=" are passed over.
        auto eq = item.find('=');
        if (item.empty() || eq == std::string::npos) continue;
        // Values keep the case the user wrote: POSIX paths and options need it.
        settings.items.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    return settings;
}

std::string LookupSetting(const std::string& key, const Settings& settings) {
    const std::string wanted = upper(key);
    std::string value;
    // The last line that names the key wins.
    for (const auto& [name, setting] : settings.items)
        if (upper(name) == wanted) value = setting;
    return value;
}

bool ParseYesNo(const std::string& value) {
    const std::string v = upper(value);
    return !(v == "NO" || v == "N" || v == "0" || v == "FALSE" || v == "NOPE");
}

bool AskYesNo() {
    for (;;) {
        int key = pc::waitKey();
        if (key == 'y' || key == 'Y') return true;
        if (key == 'n' || key == 'N') return false;
        pc::beep();
    }
}

std::string FindConfigFile(const std::string& shareDir) {
    // The file itself is looked at: a probe that cannot write its answer
    // must not pass for a missing file and have the user's replaced.
    if (auto here = os::findPath("MARQLAB.INI"); here && os::isRegularFile(*here)) return *here;
    // A relative XDG_CONFIG_HOME is to be ignored, as the XDG rules say.
    std::string config = os::environment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
        const std::string home = os::environment("HOME");
        config = home.empty() ? "" : home + "/.config";
    }
    for (const std::string& dir : {config, shareDir}) {
        if (dir.empty()) continue;
        auto found = os::findPath(dir + "/marqlab/MARQLAB.INI");
        if (found && os::isRegularFile(*found)) return *found;
    }
    return "";
}

void EnsureConfigFile(AppState& s, const std::string& shareDir) {
    s.configFile = FindConfigFile(shareDir);
    if (!s.configFile.empty()) {
        bool cut = false;
        s.settings = ReadSettings(s.configFile, &cut);
        if (cut)
            pc::printLine("MARQLAB.INI is longer than 64 KiB: only its first 64 KiB are read.");
        return;
    }
    pc::printLine("I can`t find MARQLAB.INI, this program's setup file.");
    pc::printLine("It should have come with the distribution, and needs");
    pc::printLine("to be in the current directory.");
    pc::printLine();
    pc::printLine("Shall I create one using the internal defaults? (y/n)");
    if (!AskYesNo()) {
        pc::printLine("If you want to create one manally, please see the MARQLAB.TXT file.");
        EndRun(s);
    }
    const char* defaults = "fonts=fonts\n"
                           "figlet=figlet.exe\n"
                           "texteditor=edit\n"
                           "scrollview=yes\n"
                           "autoprevview=yes\n"
                           "autofileview=yes\n";
    // Never over an existing file: whatever stands at the name stays.
    if (!os::createNewFile(kConfigName, defaults)) {
        // Claiming success here would send the user round in circles.
        pc::printLine("MARQLAB.INI could not be created in the current directory.");
        EndRun(s);
    }
    pc::printLine("MARQLAB.INI was created in the current directory.");
    pc::printLine();
    pc::printLine("Please run Marqueelab again so that it may read the new INI file.");
    EndRun(s);
}

} // namespace mql
