// Shared test fixtures: temporary start directories laid out like the
// program's home, files, fake programs, and a state as after start-up.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/app_state.hpp"
#include "support/headless.hpp"
#include "support/temp_dir.hpp"

namespace mql {

// Failures show both rows.
inline void PrintTo(const StatusMessage& m, std::ostream* os) {
    *os << "{\"" << m.first << "\", \"" << m.second << "\"}";
}

} // namespace mql

namespace mqltest {

namespace fs = std::filesystem;

// The catalogue's names, in its order.
inline std::vector<std::string> fontNames(const mql::AppState& s) {
    std::vector<std::string> names;
    for (const auto& e : s.fonts.entries)
        names.push_back(e.displayName);
    return names;
}

inline bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The current directory; "/" (made current) when an earlier test in the same
// process left it in a directory since removed.
inline std::string startingDirectory() {
    std::error_code ec;
    auto p = fs::current_path(ec);
    if (!ec) return p.string();
    fs::current_path("/");
    return "/";
}

// Environment variables put back, set or unset, as they were when this was made.
struct SavedEnvironment {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    explicit SavedEnvironment(std::span<const char* const> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~SavedEnvironment() {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;
};

// The line-mode text as the user saw it. The headless transcript may carry a
// line feed as its code page 437 glyph; either way it ends a line.
inline std::string printed() {
    std::string t = mql::pc::headless().transcript;
    const std::string glyph = "\u25D9";
    for (std::size_t at; (at = t.find(glyph)) != std::string::npos;)
        t.replace(at, glyph.size(), "\n");
    return t;
}

inline const char* kDefaultIni = "fonts=fonts\nfiglet=figlet.exe\ntexteditor=edit\n"
                                 "scrollview=yes\nautoprevview=yes\nautofileview=yes\n";

// A start directory laid out as the program's home and made current:
// MARQLAB.INI, MARQLAB.TXT, fonts linked to FIGlet's installed fonts, and
// TEMP pointing at its own tmp/ (so the workspace is tmp/mqltemp). The
// current directory and the variables that tests under it change are put
// back at the end.
struct Home : TempDir {
    static constexpr const char* kRestored[] = {
        "TEMP", "TMP", "PATH", "MARQLAB_NOMOUSE", "HOME", "VISUAL", "XDG_CONFIG_HOME", "EDITOR"};
    SavedEnvironment environment{kRestored};
    std::string oldCwd;
    explicit Home(const std::string& ini = kDefaultIni, bool withFontsLink = true) {
        oldCwd = startingDirectory();
        if (!ini.empty()) writeFile(*this / "MARQLAB.INI", ini);
        fs::copy_file(std::string(MARQLAB_SOURCE_DIR) + "/MARQLAB.TXT", *this / "MARQLAB.TXT");
        if (withFontsLink) fs::create_directory_symlink("/usr/share/figlet", *this / "fonts");
        fs::create_directory(*this / "tmp");
        setenv("TEMP", (*this / "tmp").c_str(), 1);
        unsetenv("TMP");
        // No settings of the user's own: a home and a config directory not made.
        setenv("HOME", (*this / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*this / "config").c_str(), 1);
        fs::current_path(path);
    }
    ~Home() {
        std::error_code ec;
        fs::current_path(oldCwd, ec);
    }
    std::string workspace() const { return path + "/tmp/mqltemp"; }
};

// An executable shell script standing in for a program (only to make it fail
// or answer oddly; the real FIGlet is used everywhere else).
inline std::string fakeProgram(const std::string& dir, const std::string& name,
                               const std::string& body) {
    std::string p = dir + "/" + name;
    writeFile(p, "#!/bin/sh\n" + body + "\n");
    chmod(p.c_str(), 0755);
    return p;
}

// A state as start-up leaves it in `home` (the current directory), built by
// hand so that tests of one command do not depend on the start-up code:
// defaults of the configuration file, the real FIGlet, the workspace made,
// the catalogue read from fonts/ in name order.
inline mql::AppState startedState(const Home& home) {
    mql::AppState s;
    s.versionText = "1.15";
    s.figletProgram = "figlet";
    s.textEditor = "edit";
    s.fontsDirectory = "fonts";
    s.startDirectory = home.path;
    s.documentationFile = "MARQLAB.TXT";
    s.workspaceDir = home.workspace() + "/";
    fs::create_directories(home.workspace());
    chmod(home.workspace().c_str(), 0700);
    s.figletVersion = "2.2.5";
    s.scrollView = s.autoPrevView = s.autoFileView = true;
    s.statusMessage = "Welcome to Marqueelab!";
    s.outputWidth = 80;
    s.commentStyle = "//";
    s.figureChanged = true;
    s.scrollColumn = s.scrollLine = 1;
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(home / "fonts", ec)) {
        std::string n = e.path().filename().string();
        if (n.size() > 4 && n.substr(n.size() - 4) == ".flf") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        std::string base = n.substr(0, n.size() - 4);
        std::string lower = base;
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "standard") s.fontIndex = mql::fontCount(s.fonts);
        s.fonts.entries.push_back({lower, "fonts/" + base});
    }
    return s;
}

} // namespace mqltest
