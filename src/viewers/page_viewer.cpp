#include "viewers/page_viewer.hpp"

#include <algorithm>
#include <memory>

#include "console/mouse_driver.hpp"
#include "os/paths.hpp"
#include "paint/screen_paint.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/text_editor.hpp"
#include "shell/workspace.hpp"
#include "viewers/text_file.hpp"

namespace mql {

namespace {

constexpr int kPanelRows = 20;
constexpr int kWidth = 80;

struct Page {
    std::unique_ptr<TextLines> text; // released when the viewer closes
    int longestLine = 0;
    int topLine = 0;          // 0-based
    int firstColumn = 1;      // 1-based
    paint::ScreenPaint paint; // the colour recipe, for FIGURE.TXT alone
};

void paintFrame(const AppState& s, bool documentation) {
    pc::setColor(15, 0);
    pc::clearScreen();
    pc::setColor(1, 0);
    pc::locate(1, 1);
    pc::print(std::string(kWidth, '\xDC'));
    pc::setColor(15, 1);
    for (int row = 2; row <= 1 + kPanelRows; ++row)
        pc::blankCells(row, 1, kWidth);
    pc::setColor(1, 0);
    pc::locate(22, 1);
    pc::print(std::string(kWidth, '\xDF'));
    pc::setColor(14, 0);
    pc::locate(23, 1);
    pc::print("Marqueelab v" + s.versionText +
              " By Brackenmoorly     FIGure Viewer     Alt+N to load editor");
    if (documentation) {
        pc::locate(23, 39);
        pc::print("Documentation   ");
    }
}

void paintText(const Page& p) {
    pc::setColor(15, 1);
    int shown = std::min(p.text->lineCount, kPanelRows);
    for (int i = 1; i <= shown; ++i) {
        pc::blankCells(i + 1, 1, kWidth);
        const std::string& line = p.text->lines[static_cast<size_t>(p.topLine + i - 1)];
        if (static_cast<size_t>(p.firstColumn) > line.size()) continue;
        pc::locate(i + 1, 1);
        pc::printTextIn(shownPart(line, static_cast<size_t>(p.firstColumn), kWidth), kWidth);
        paint::paintScreenRow(p.paint, static_cast<size_t>(p.topLine + i - 1), i + 1, 1, kWidth,
                              p.firstColumn - 1);
    }
}

// Acts on one key; false when the viewer is to close. `paint` says whether
// the text is to be painted again.
bool actOnKey(AppState& s, const std::string& name, Page& p, int key, bool& paint) {
    namespace k = pc::keys;
    const int count = p.text->lineCount;
    paint = true;
    switch (key) {
    case k::Left:
    case 'q': p.firstColumn = std::max(p.firstColumn - 1, 1); break;
    case k::CtrlLeft: p.firstColumn = std::max(p.firstColumn - 40, 1); break;
    case k::Right:
    case 'w': p.firstColumn += 1; break;
    case k::CtrlRight: p.firstColumn += 40; break;
    case k::Home: p.firstColumn = 1; break;
    case k::End: p.firstColumn = p.longestLine - kWidth; break;
    case k::Up:
        if (p.topLine > 0) --p.topLine;
        break;
    case k::Down:
        if (p.topLine < count - kPanelRows) ++p.topLine;
        break;
    case k::PgUp:
        if (p.topLine > 0) p.topLine = std::max(p.topLine - kPanelRows, 0);
        break;
    case k::PgDn:
        if (count > kPanelRows) {
            if (p.topLine < count - kPanelRows) p.topLine += kPanelRows;
            if (p.topLine > count - kPanelRows) p.topLine = count - kPanelRows;
        }
        break;
    case k::AltN:
        // The editor gets the file as it is spelt on disk, not a new one in capitals.
        RunTextEditor(s, os::pathForReading(name));
        return false;
    case k::Escape: return false;
    case k::Space: break;
    default: pc::beep(); paint = false;
    }
    if (p.firstColumn > p.longestLine - kWidth) p.firstColumn = p.longestLine - kWidth;
    if (p.firstColumn < 1) p.firstColumn = 1;
    return true;
}

// The wheel moves the text as the Up and Down keys do, kWheelLines a notch.
void scrollByWheel(Page& p, int notches) {
    const int lines = kWheelLines * notches;
    p.topLine = std::clamp(p.topLine + lines, 0, std::max(p.text->lineCount - kPanelRows, 0));
}

} // namespace

void viewFile(AppState& s, const std::string& name) {
    if (ProbeFile(name).empty()) return;
    if (s.mousePresent) hidePointer();
    // Exactly the name the help screen opens marks the documentation.
    const bool documentation = name == s.documentationFile;
    pc::setColor(15, 0);
    pc::clearScreen();
    pc::print("Please Wait, Reading FIGure file...");
    if (documentation) {
        pc::locate(1, 1);
        pc::print("Please Wait, Loading MARQLAB.TXT...");
    }
    pc::showScreen();
    Page p;
    p.text = std::make_unique<TextLines>();
    // Found by the probe but unreadable (a directory, no permission): nothing to show.
    if (!readTextLines(name, *p.text, s.viewLines)) return;
    for (const std::string& line : p.text->lines)
        p.longestLine = std::max(p.longestLine, lineColumns(line));
    if (name == "FIGURE.TXT") p.paint = paint::screenPaint(s.colourRecipe, p.text->lines, 1);
    paintFrame(s, documentation);
    // The last row says when the file goes on past what is held.
    if (const std::string cut = cutNotice(*p.text, name); !cut.empty()) {
        pc::setColor(14, 0);
        pc::locate(25, 1);
        pc::print(cut.substr(0, kWidth - 1));
    }
    paintText(p);
    if (s.mousePresent) readWheel(); // notches turned before it opened are not its own
    for (;;) {
        int key = pc::readKey();
        if (!key && s.mousePresent) {
            if (int wheel = readWheel()) {
                scrollByWheel(p, wheel);
                paintText(p);
                continue;
            }
        }
        if (!key) {
            pc::waitForInput();
            continue;
        }
        bool paint = false;
        if (!actOnKey(s, name, p, key, paint)) return;
        if (paint) paintText(p);
    }
}

} // namespace mql
