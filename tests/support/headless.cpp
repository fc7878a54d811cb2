// The headless backend: the test twin of the terminal.
#include "support/headless.hpp"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <wchar.h>

#include "pc/keyboard.hpp"

namespace mql::pc {

int HeadlessBackend::charWidth(char32_t cp) {
    // Runs once, at the first call: wcwidth goes by LC_CTYPE, and outside a UTF-8 locale it gives
    // no useful widths for most characters.
    static const bool ready = [] {
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
        return true;
    }();
    (void)ready;
    return wcwidth(static_cast<wchar_t>(cp));
}

void HeadlessBackend::present(const TextScreen&) {
    ++presents;
}

void HeadlessBackend::lineText(std::string_view cp437) {
    for (char c : cp437) {
        if (c == '\n')
            transcript += c; // a line end, not the glyph of code 10
        else if (c != '\r')
            transcript += cp437ToUtf8(std::string_view(&c, 1));
    }
}

// A negative timeout is a wait without limit, zero a poll. A poll takes no step, so scripted input
// is kept for the next real wait.
void HeadlessBackend::collect(std::chrono::milliseconds timeout, std::vector<InputEvent>& out) {
    if (timeout.count() == 0) return;
    if (keepSettled && timeout.count() < 0) {
        const TextScreen& s = screen();
        std::string shown;
        for (int r = 1; r <= kScreenRows; ++r)
            for (int c = 1; c <= kScreenCols; ++c) {
                // Each cell gives its glyph and then both colours as letters counted from a, so
                // colour 2 becomes c.
                const Cell cell = shownCell(s, r, c);
                shown += utf8Of(cell.ch == kWideRest ? U'+' : cell.ch);
                shown += static_cast<char>('a' + cell.fg);
                shown += static_cast<char>('a' + cell.bg);
            }
        shown +=
            std::to_string(s.row) + "," + std::to_string(s.col) + (s.cursorVisible ? "+" : "-");
        settled.push_back(std::move(shown));
    }
    if (script.empty()) {
        ++idleWaits;
        // Only a wait without limit stops the program. A timed one returns at once as idle, so
        // pauses pass without scripted input.
        if (timeout.count() < 0) throw ScriptExhausted{};
        return;
    }
    Step step = std::move(script.front());
    script.pop_front();
    if (step.events.empty()) ++idleWaits;
    for (auto& e : step.events)
        out.push_back(e);
}

void HeadlessBackend::finish(const TextScreen& s) {
    if (finished) return;
    finished = true;
    finalText = s.fullScreen ? lastWordsText(s, "\n") : std::string();
}

HeadlessBackend& installHeadless() {
    auto b = std::make_unique<HeadlessBackend>();
    // Taken before the move, which empties b; the object itself lives on with its new owner.
    auto& ref = *b;
    installBackend(std::move(b));
    return ref;
}

HeadlessBackend& headless() {
    // Throws std::bad_cast when the backend in place is of another kind.
    return dynamic_cast<HeadlessBackend&>(backend());
}

InputEvent keyEvent(int key) {
    InputEvent e;
    e.kind = InputEvent::Key;
    e.key = key;
    return e;
}

InputEvent mouseEvent(int row, int col, bool left, bool right) {
    InputEvent e;
    e.kind = InputEvent::Mouse;
    e.mouse = MouseReport{col, row, left, right};
    return e;
}

void scriptTogether(std::vector<InputEvent> events) {
    headless().script.push_back(HeadlessBackend::Step{std::move(events)});
}

void scriptKey(int key) {
    scriptTogether({keyEvent(key)});
}

void scriptKeys(std::initializer_list<int> ks) {
    for (int k : ks)
        scriptKey(k);
}

void scriptText(std::string_view cp437) {
    // The cast keeps codes above 127 positive where char is signed: 0x9b becomes key 155, not
    // -101.
    for (char c : cp437)
        scriptKey(static_cast<uint8_t>(c));
}

void scriptTyped(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char u = decodeUtf8(utf8.substr(i));
        // A length of 0 still moves on by one byte, so the loop ends. Broken bytes and characters
        // without a key are skipped.
        i += u.length > 0 ? u.length : 1;
        if (int k = u.status == Utf8Char::Whole ? keyForCharacter(u.cp) : 0) scriptKey(k);
    }
}

void scriptMouse(int row, int col, bool left, bool right) {
    scriptTogether({mouseEvent(row, col, left, right)});
}

void scriptClick(int row, int col) {
    // Press and release are separate steps, so the program needs two waits to receive a click.
    scriptMouse(row, col, true);
    scriptMouse(row, col, false);
}

void scriptIdle() {
    scriptTogether({});
}

} // namespace mql::pc
