// The drop-down list behind Alt+F. It polls the keyboard and the mouse in
// its own loop over the main screen, in skip mode.
#include "fonts/font_chooser.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/mouse_driver.hpp"
#include "fonts/figlet_jobs.hpp"
#include "fonts/figlet_options.hpp"
#include "fonts/font_facts.hpp"
#include "fonts/font_filters.hpp"
#include "fonts/font_glyphs.hpp"
#include "fonts/font_missing.hpp"
#include "fonts/font_sample.hpp"
#include "os/background_run.hpp"
#include "os/child_start.hpp"
#include "os/files.hpp"
#include "paint/screen_paint.hpp"
#include "pc/backend.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"

namespace mql {

namespace {

constexpr int kListRows = 11;
constexpr int kListLeft = 7;
constexpr int kListWidth = 12;
constexpr int kArrowColumn = 19;
// The readings a button held on an arrow takes before it moves the list again.
constexpr int kRepeatReadings = 50;
// Below the list: the facts on row 11 from here, the sample, the notice, the keys.
constexpr int kFactsColumn = 21;
constexpr int kSampleTop = 12;
constexpr int kNoticeRow = 23;
constexpr int F3 = pc::keys::F1 + 2;
const char* const kTooLarge = "too large to read";
const char* const kTooLargeNotice = "This font is too large to read";
const char* const kKeysHint = "Tab filter   F3 duplicates   F2 sample   Enter use   Esc cancel";

const std::string& nameOf(const AppState& s, int index) {
    static const std::string none;
    if (index < 0 || index >= fontCount(s.fonts)) return none;
    return s.fonts.entries[static_cast<size_t>(index)].displayName;
}

// A name in the list: eight columns of the short aliases, and with long names
// nine, the field's width up to the two blanks before the arrows, cut with an
// ellipsis.
constexpr int kNameColumns = 9;
std::string listedName(const AppState& s, int index) {
    const std::string& name = nameOf(s, index);
    if (s.longNames) return pc::fitName(name, kNameColumns);
    std::string first8;
    const auto chars = pc::splitCharacters(name);
    for (size_t i = 0; i < chars.size() && i < 8; ++i)
        first8 += chars[i];
    return first8;
}

// One opening of the chooser.
struct Chooser {
    std::vector<int> shown; // catalogue indices
    int place = 0;          // the highlighted font's place in `shown`, on the first row
    FontFilter filter = FontFilter::AllFonts;
    FontFilter lastTried = FontFilter::AllFonts; // Tab goes on from a refused filter
    bool hideDuplicates = false;
    // The rows below the list are the chooser's once the sample is on or a
    // new key was used; until then the screen is the main screen's.
    bool panel = false;
    std::string message;  // in place of the notice until the next key
    pc::TextScreen under; // the main screen as it was, for F2 off
    int font() const { return shown.empty() ? 0 : shown[static_cast<size_t>(place)]; }
};

void drawList(const AppState& s, const Chooser& c) {
    pc::setColor(0, 7);
    for (int row = 1; row <= kListRows; ++row)
        pc::blankCells(row, kListLeft, kListWidth);
    for (int k = 1; k <= kListRows; ++k) {
        size_t at = static_cast<size_t>(c.place + k - 1);
        pc::locate(k, kListLeft);
        if (at < c.shown.size()) {
            pc::print(" ");
            const int used = pc::printTextIn(listedName(s, c.shown[at]), kNameColumns);
            pc::print(std::string(static_cast<size_t>(kNameColumns + 2 - used), ' '));
        } else {
            pc::print(std::string(10, ' '));
        }
    }
    pc::locate(1, kArrowColumn);
    pc::print("\x18");
    pc::locate(kListRows, kArrowColumn);
    pc::print("\x19");
    pc::locate(1, 9 + pc::textColumns(nameOf(s, c.font())));
}

// The main screen's cells back, where the sample stood.
void restoreUnder(const Chooser& c) {
    pc::TextScreen& screen = pc::screen();
    for (int row = kListRows; row < kNoticeRow; ++row)
        for (int col = row == kListRows ? kFactsColumn : 1; col <= pc::kScreenCols; ++col)
            screen.at(row, col) = c.under.at(row, col);
    ++screen.generation;
}

std::string factsLine(const AppState& s, const Chooser& c, const SampleRequest& wanted,
                      const Sample* sample) {
    const std::string rule = pc::cp437ToUtf8("\xC4");
    const std::string name = nameOf(s, c.font());
    std::string facts;
    if (tooLargeToRead(s, c.font())) {
        facts = kTooLarge;
    } else if (!sample) {
        facts = "drawing...";
    } else if (sample->failed) {
        facts = pc::screenFormOfLine(sample->errorLine);
    } else {
        const auto& glyphs = glyphsOf(s, c.font());
        const bool fits =
            sampleFits(*sample, glyphs ? glyphs->height : 0, wanted.textLines, s.outputWidth);
        facts = std::to_string(sample->rowCount) + " rows, " + std::to_string(sample->longest) +
                " columns, " + (fits ? "fits " : "wraps at ") + plainNumber(s.outputWidth);
    }
    return rule + " " + name + ": " + facts + " " + rule;
}

void drawSample(const AppState& s, const Chooser& c) {
    FontSampler& sampler = chooserMemory().sampler;
    const SampleRequest wanted = sampleRequest(s, c.font());
    const Sample* sample = drawing(sampler, wanted) ? nullptr : findSample(sampler, wanted);
    printAt(kListRows, kFactsColumn, 14, factsLine(s, c, wanted, sample));
    std::vector<std::string> shown;
    for (int r = 0; sample && r < kSampleRows && static_cast<size_t>(r) < sample->rows.size(); ++r)
        shown.push_back(sample->rows[static_cast<size_t>(r)]);
    const auto paint = paint::screenPaint(s.colourRecipe, shown, 1);
    for (int r = 0; r < kSampleRows; ++r) {
        std::string row;
        if (sample && static_cast<size_t>(r) < sample->rows.size()) {
            row = sample->rows[static_cast<size_t>(r)];
            // A carriage return is never shown, nor what follows it.
            row = row.substr(0, row.find('\r'));
        }
        printAt(kSampleTop + r, 1, 15, row);
        paint::paintScreenRow(paint, static_cast<size_t>(r), kSampleTop + r, 1, pc::kScreenCols, 0);
    }
}

void drawNoticeRow(const AppState& s, const Chooser& c) {
    const std::string showing = "Showing: " + filterName(c.filter, plainNumber(s.outputWidth)) +
                                " (" + std::to_string(c.shown.size()) + ")";
    std::string left = c.message;
    if (left.empty()) {
        const auto missing = missingOf(s, c.font());
        if (missing && !missing->empty()) left = "Not in this font: " + *missing;
        if (tooLargeToRead(s, c.font())) left = kTooLargeNotice;
    }
    const int room = pc::kScreenCols - static_cast<int>(showing.size()) - 1;
    printAt(kNoticeRow, 1, 15, pc::columnSlice(left, 1, std::max(room, 0)));
    pc::locate(kNoticeRow, pc::kScreenCols - static_cast<int>(showing.size()) + 1);
    pc::print(showing);
}

void drawPanel(const AppState& s, const Chooser& c) {
    if (!c.panel) return;
    const int row = pc::cursorRow(), col = pc::cursorCol();
    if (s.fontSample)
        drawSample(s, c);
    else
        restoreUnder(c);
    drawNoticeRow(s, c);
    printAt(kChooserKeysRow, 1, 14, kKeysHint);
    pc::setColor(0, 7);
    pc::locate(row, col);
}

void redraw(const AppState& s, const Chooser& c) {
    drawList(s, c);
    drawPanel(s, c);
}

struct Pointer {
    bool left = false;
    int row = 0;
    int col = 0;
};

Pointer readPointer() {
    bool left = false, right = false;
    int x = 0, y = 0;
    readMouse(left, right, x, y);
    return Pointer{left, unitsToRow(y), unitsToColumn(x)};
}

// The key the pointer stands for, if any; may move `place` (a list click).
// `held` tells that the button is still down after the readings.
int pointerKey(int& place, bool& held) {
    using namespace pc::keys;
    Pointer p = readPointer();
    if (!p.left) return 0;
    int key = 0;
    if (p.row >= 1 && p.row <= kListRows && p.col >= kListLeft && p.col < kListLeft + kListWidth) {
        place += p.row - 1;
        key = Enter;
        waitForLeftRelease();
    } else if (p.row == 1 && p.col == kArrowColumn) {
        key = Up;
    } else if (p.row == kListRows && p.col == kArrowColumn) {
        key = Down;
    } else if ((p.row >= 1 && p.row <= kListRows && (p.col < 6 || p.col > kArrowColumn)) ||
               p.row >= 12) {
        key = Escape;
        waitForLeftRelease();
    }
    held = true;
    for (int i = 0; i < kRepeatReadings && held; ++i)
        held = readPointer().left;
    return key;
}

// The list again after a change of filter or of the duplicate switch.
void showList(const AppState& s, Chooser& c, const FontFacts& facts) {
    const int font = c.font();
    c.shown = shownFonts(facts, fontCount(s.fonts), c.filter, c.hideDuplicates);
    c.place = placeInList(c.shown, font);
}

// Tab: the next filter, unless it leaves no font.
void nextFilterKey(const AppState& s, Chooser& c) {
    const FontFilter wanted = nextFilter(c.lastTried);
    if (filterNeedsWidths(wanted) && !checkWidths(s)) return; // Escape: as it was
    const auto read = gatherFacts(s, filterNeedsWidths(wanted));
    if (!read) return;
    const FontFacts& facts = *read;
    if (shownFonts(facts, fontCount(s.fonts), wanted, c.hideDuplicates).empty()) {
        pc::beep();
        c.lastTried = wanted;
        const bool noneHasAll =
            shownFonts(facts, fontCount(s.fonts), FontFilter::EveryCharacter, false).empty();
        c.message = wanted != FontFilter::Fits && noneHasAll
                        ? "No font has every character of your text"
                        : "No font fits " + plainNumber(s.outputWidth) + " columns";
        return;
    }
    c.filter = c.lastTried = wanted;
    showList(s, c, facts);
}

void duplicatesKey(const AppState& s, Chooser& c) {
    const auto facts = gatherFacts(s, filterNeedsWidths(c.filter));
    if (!facts) return; // Escape: as it was
    c.hideDuplicates = !c.hideDuplicates;
    showList(s, c, *facts);
}

} // namespace

void FontChooser(AppState& s) {
    using namespace pc::keys;
    if (fontCount(s.fonts) <= 0) {
        // Nothing to choose from: the clamp would have no valid index.
        pc::beep();
        return;
    }
    // A workspace lost meanwhile is replaced first: the links FIGlet reaches
    // some fonts through live there.
    if (!s.fonts.linked.empty()) EnsureWorkspace(s);
    rememberCatalogue(s);
    Chooser c;
    c.shown.resize(static_cast<size_t>(fontCount(s.fonts)));
    for (int i = 0; i < fontCount(s.fonts); ++i)
        c.shown[static_cast<size_t>(i)] = i;
    c.place = std::clamp(s.fontIndex, 0, fontCount(s.fonts) - 1);
    std::vector<std::string> names; // for the letter keys
    for (const FontEntry& e : s.fonts.entries)
        names.push_back(e.displayName);
    c.under = pc::screen();
    c.panel = s.fontSample;
    FontSampler& sampler = chooserMemory().sampler;
    pc::setColor(0, 7);
    redraw(s, c);
    for (;;) {
        int key = pc::readKey();
        bool held = false;
        if (s.mousePresent) {
            if (int k = pointerKey(c.place, held)) key = k;
        }
        if (key != 0) c.message.clear();
        if (key == Escape) {
            s.statusMessage = "Font selection cancelled";
            break;
        }
        if (key == Tab || key == F3 || key == F2) c.panel = true;
        if (key == Tab) nextFilterKey(s, c);
        if (key == F3) duplicatesKey(s, c);
        if (key == F2) {
            s.fontSample = !s.fontSample;
            if (!s.fontSample) endSampler(sampler);
        }
        c.place = moveInList(c.shown, names, c.place, key);
        if (key == Enter) {
            s.fontIndex = c.font();
            break;
        }
        // Keys still waiting move on past this font, so its panel (which reads
        // the font file) is drawn only for the font they end on.
        if (key != 0) {
            if (pc::keyWaiting())
                drawList(s, c);
            else
                redraw(s, c);
        }
        if (s.fontSample) {
            // Never for a font the keys waiting will move past.
            const SampleRequest wanted = sampleRequest(s, c.font());
            const bool wasRunning = sampler.running;
            const int started = sampler.runsStarted;
            stepSampler(sampler, &wanted, pc::keyWaiting());
            if (sampler.running != wasRunning || sampler.runsStarted != started) drawPanel(s, c);
        }
        // Readings cost nothing here, so a held button moves once per input
        // event, and only after the move has been drawn.
        if (key == 0 || held) {
            // A key the sampler's look took in is read at once.
            if (!held && pc::keyWaiting()) continue;
            if (sampler.running && !held) {
                pc::showScreen();
                os::waitForRuns({&sampler.run}, std::chrono::milliseconds(250));
            } else {
                pc::waitForInput();
            }
        }
    }
    endSampler(sampler);
}

} // namespace mql
