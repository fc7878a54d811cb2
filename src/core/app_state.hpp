// The one record of the user's choices and the run state, with the values
// held for the run beside it. Created with every string empty, every number 0
// (but viewLines, at its default) and every boolean false; start-up then
// fills it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/text_lines.hpp"

namespace mql {

// The status line: one row, or two from row 23 when the second is not
// empty. A row longer than the screen wraps onto the next.
struct StatusMessage {
    std::string first;
    std::string second;

    StatusMessage() = default;
    StatusMessage(std::string firstRow, std::string secondRow = {})
        : first(std::move(firstRow)), second(std::move(secondRow)) {}
    StatusMessage(const char* firstRow) : first(firstRow) {}

    bool empty() const { return first.empty() && second.empty(); }
    bool twoRows() const { return !second.empty(); }
    void clear() { *this = {}; }
    bool operator==(const StatusMessage&) const = default;
};

// Adds text at the end of the last row.
void appendStatus(StatusMessage& m, const std::string& text);

struct FontEntry {
    std::string displayName; // shown, in UTF-8
    std::string fontPath;    // handed to FIGlet after -f
};

struct FontCatalogue {
    std::vector<FontEntry> entries;
    // Fonts FIGlet reaches through a link in the workspace (their names are
    // in another letter case): the entry and the absolute path of its file.
    std::vector<std::pair<int, std::string>> linked;
};

// The settings file as start-up read it, once: its key=value items in file
// order, the key as written. Every setting is looked up here by its key.
struct Settings {
    std::vector<std::pair<std::string, std::string>> items;
};

inline int fontCount(const FontCatalogue& c) {
    return static_cast<int>(c.entries.size());
}

// The glyphs of the fonts read so far (fonts/font_glyphs.hpp).
struct GlyphCache;

struct AppState {
    int fontIndex = 0;
    int justification = 0; // 0 Left, 1 Right, 2 Middle
    double outputWidth = 0;
    std::array<std::string, 4> textLines{}; // [0] is the top line
    std::string customParameters;
    std::string saveAsName;
    std::string textFileName;
    std::string commentStyle;          // Alt+K's, kept for the session only
    std::string literalLanguage = "c"; // Alt+L's, kept for the session only
    std::string colourRecipe;          // Alt+P's, from colour= at start, kept for the session
    StatusMessage statusMessage;
    bool mousePresent = false;
    bool scrollView = false;
    bool autoPrevView = false;
    bool autoFileView = false;
    bool fontSample = false; // the font chooser shows the text in the highlighted font
    bool figureChanged = false;
    double scrollColumn = 0;
    double scrollLine = 0;
    std::array<std::string, 15> capturedLines{};

    // Held for the run.
    std::string figletProgram;
    std::string textEditor;
    std::string fontsDirectory;
    // fontdirs: searched after fontsDirectory, as paths FIGlet is given.
    std::vector<std::string> fontDirectories;
    bool tlfFonts = false;             // tlffonts: .tlf fonts listed beside .flf
    int viewLines = kDefaultViewLines; // viewlines: the most lines a viewer holds
    bool longNames = false; // longnames: fonts shown by their file names, not short aliases
    // utf8: FIGlet's utf8.flc by its absolute path; empty for ISO 8859-1.
    std::string utf8ControlFile;
    std::string workspaceDir; // always ends in a separator
    std::string startDirectory;
    std::string configFile;        // the settings file in use
    Settings settings;             // what it held at start-up
    std::string documentationFile; // MARQLAB.TXT as found
    std::string versionText;
    std::string figletVersion;
    std::array<std::string, 10> quips{};
    // Filled as fonts are read, also through a const record: only a cache.
    mutable std::shared_ptr<GlyphCache> glyphCache;
    // The environment's switches, read once at start-up.
    int figletJobs = 0;       // MARQLAB_JOBS: FIGlet runs at once (0: one per processor)
    bool noClipboard = false; // MARQLAB_NOCLIPBOARD set: no clipboard sequences

    FontCatalogue fonts;
    // FIGURE.TXT as the main screen's window last loaded it: scrolling
    // repaints from memory.
    TextLines figureLines;
};

// EndRun and quit never return: they throw this, and the program's entry
// catches it and ends with `status`.
struct RunEnded {
    int status = 0;
};

// Runs the command in skip mode: a failure leaves it where it stopped and the
// program goes on. Failures are exceptions derived from std::exception.
void inSkipMode(AppState& s, void (*command)(AppState&));

// The chosen font's entries; empty when fontIndex is outside the lists.
std::string currentFontName(const AppState& s);
std::string currentFontPath(const AppState& s);

// Numbers on the screen: a blank where a minus sign would stand, the digits,
// one trailing blank ("Justify:  0 ").
std::string signedForm(double value);
// Numbers inside command lines and prompt defaults: no blanks ("80", "4.5").
std::string plainNumber(double value);

} // namespace mql
