#include "viewers/mini_viewer.hpp"

#include <algorithm>

#include "os/paths.hpp"
#include "paint/screen_paint.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/workspace.hpp"
#include "viewers/text_file.hpp"

namespace mql {

namespace {

void blankRows(int left, int top, int width, int height) {
    pc::setColor(15, 1);
    for (int row = top; row <= top + height; ++row)
        pc::blankCells(row, left, width);
}

// A FIGure read faster than a terminal could show the notice gets no
// repaint for it: the repaint would cost more than the read.
constexpr unsigned long long kNoticeWorthBytes = 1 << 20;

// False when there is no FIGURE.TXT: nothing is loaded and the flag stays.
bool reloadFigure(AppState& s, int left, int top, int width, int height) {
    const std::string found = ProbeFile("FIGURE.TXT");
    if (found.empty()) return false;
    pc::locate(top, left);
    pc::print("Please wait...");
    if (auto stamp = os::fileStamp(found); !stamp || stamp->size >= kNoticeWorthBytes)
        pc::showScreen();
    readTextLines("FIGURE.TXT", s.figureLines, s.viewLines);
    s.figureChanged = false;
    blankRows(left, top, width, height);
    return true;
}

// The scroll column is a double: one out of range never reaches a size_t.
std::string slice(const std::string& text, double column, int width) {
    // Column 5 of a five-character text still shows its last character; column 6 gives an empty
    // string.
    if (column < 1 || column - 1 >= static_cast<double>(text.size())) return {};
    return shownPart(text, static_cast<size_t>(column), static_cast<size_t>(width));
}

} // namespace

void drawFigureWindow(AppState& s, int left, int top, int width, int height, double column,
                      double line) {
    blankRows(left, top, width, height);
    if (s.figureChanged && !reloadFigure(s, left, top, width, height)) return;
    pc::setColor(15, 1);
    const TextLines& t = s.figureLines;
    const auto paint = paint::screenPaint(s.colourRecipe, t.lines, 1);
    for (int r = 0; r <= height; ++r) {
        int row = top + 1 + r;
        pc::blankCells(row, left, width);
        double index = line - 1 + r;
        if (index < 0 || index >= static_cast<double>(t.lines.size())) continue;
        std::string part = slice(t.lines[static_cast<size_t>(index)], column, width);
        if (part.empty()) continue;
        pc::locate(row, left);
        pc::printTextIn(part, width);
        paint::paintScreenRow(paint, static_cast<size_t>(index), row, left, width,
                              static_cast<int>(column) - 1);
    }
    // A FIGure longer than the window can hold says so on its last row.
    if (const std::string cut = cutNotice(t, "FIGURE.TXT"); !cut.empty()) {
        pc::setColor(14, 1);
        pc::blankCells(top + 1 + height, left, width);
        pc::locate(top + 1 + height, left);
        pc::print(cut.substr(0, static_cast<size_t>(width)));
    }
}

void handleScrollKey(AppState& s, int key) {
    namespace k = pc::keys;
    switch (key) {
    case k::Up: s.scrollLine -= 1; break;
    case k::Down: s.scrollLine += 1; break;
    case k::Left: s.scrollColumn -= 1; break;
    case k::Right: s.scrollColumn += 1; break;
    case k::CtrlHome:
        s.scrollColumn = s.scrollLine = 1;
        s.statusMessage = "Viewer Quick-Reset";
        break;
    default: break;
    }
    if (s.scrollColumn < 1) s.scrollColumn = 1;
    if (s.scrollLine < 1) s.scrollLine = 1;
    // The window stops 50 lines short of the most it holds, 350 by default.
    const double lastLine = std::max(s.viewLines - 50, 1);
    if (s.scrollLine > lastLine) s.scrollLine = lastLine;
    if (s.scrollView) redrawMiniViewer(s);
}

void redrawMiniViewer(AppState& s) {
    inSkipMode(s, [](AppState& st) {
        drawFigureWindow(st, 1, 8, 80, 13, st.scrollColumn, st.scrollLine);
    });
}

} // namespace mql
