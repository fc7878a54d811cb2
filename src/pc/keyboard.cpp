// The keyboard buffer with the F5 shortcut, the speaker, the pause and the
// idle wait.
#include "pc/keyboard.hpp"

#include <algorithm>
#include <string>

#include "pc/code_page.hpp"
#include "pc/input_state.hpp"
#include "pc/screen.hpp"

namespace mql::pc {

using detail::g_input;
using detail::kPastedKey;
using detail::pump;

// Asks the backend only when the buffer is empty, and with a zero timeout, so queued keys come out
// first and the call never blocks. The paste mark is bit 30, above the largest character key
// (0x1000000 + 0x10FFFF), so masking it off leaves any key intact.
int readKey() {
    if (g_input.keys.empty()) pump(std::chrono::milliseconds(0));
    if (g_input.keys.empty()) return 0;
    int k = g_input.keys.front();
    g_input.keys.pop_front();
    // Set only when a key is really taken; a read that returns 0 leaves the answer for the
    // previous key.
    g_input.lastPasted = (k & kPastedKey) != 0;
    return k & ~kPastedKey;
}

bool lastKeyPasted() {
    return g_input.lastPasted;
}

// Works in order of arrival: the buffer, then the held events, then a pump that doesn't wait, and
// round again because the pump may have refilled both. It ends at the first input that isn't
// pasted, or when the pump brings nothing.
std::size_t dropPastedKeys(bool toLineBreak) {
    std::size_t dropped = 0;
    const bool keepsBreak = toLineBreak && g_input.keepPastedBreaks;
    for (;;) {
        auto& k = g_input.keys;
        while (!k.empty() && (k.front() & kPastedKey)) {
            if (keepsBreak && k.front() == (keys::Enter | kPastedKey)) return dropped;
            k.pop_front();
            ++dropped;
        }
        if (!k.empty()) return dropped;
        // What the terminal has delivered of the paste so far goes too.
        auto& held = g_input.held;
        while (!held.empty() && (held.front().kind == InputEvent::PasteDrop ||
                                 (held.front().kind == InputEvent::Key && held.front().pasted))) {
            if (keepsBreak && held.front().kind == InputEvent::Key &&
                held.front().key == keys::Enter)
                return dropped;
            // A PasteDrop event goes with the paste but was never a key, so it isn't counted.
            if (held.front().kind == InputEvent::Key) ++dropped;
            held.pop_front();
        }
        // Something else is next, such as a button change or a typed key. Pumping past it would
        // take in later input while it still waits.
        if (!held.empty()) return dropped;
        bool got = false;
        pump(std::chrono::milliseconds(0), &got);
        if (!got) return dropped;
    }
}

bool keyWaiting() {
    if (g_input.keys.empty()) pump(std::chrono::milliseconds(0));
    return !g_input.keys.empty();
}

// The pump comes first so that keys already delivered but not yet buffered are discarded too. Held
// events of other kinds stay, so a button release isn't lost with the keys.
void discardKeys() {
    pump(std::chrono::milliseconds(0));
    g_input.keys.clear();
    std::erase_if(g_input.held, [](const InputEvent& e) { return e.kind == InputEvent::Key; });
}

std::size_t keyMark() {
    return g_input.keys.size();
}

bool takeEscapeAfter(std::size_t mark) {
    auto& k = g_input.keys;
    // Keys may have been read since the mark was taken, leaving fewer than it counts. With mark 3
    // and two keys left, the search starts at the end and finds nothing.
    if (mark > k.size()) mark = k.size();
    // The comparison is with the bare code, so an Escape that carries the paste mark isn't
    // matched.
    auto hit = std::find(k.begin() + static_cast<long>(mark), k.end(), keys::Escape);
    if (hit == k.end()) return false;
    k.erase(hit);
    return true;
}

void keepPastedLineBreaks(bool keep) {
    g_input.keepPastedBreaks = keep;
}

void setF5Text(const std::string& utf8) {
    g_input.f5.clear();
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char u = decodeUtf8(std::string_view(utf8).substr(i));
        // Moves on by at least one byte, so a decoded length of 0 can't stall the loop.
        i += std::max<size_t>(u.length, 1);
        if (u.status != Utf8Char::Whole) continue;
        if (int k = keyForCharacter(u.cp)) g_input.f5.push_back(k);
    }
}

int waitKey() {
    for (;;) {
        if (int k = readKey()) return k;
        waitForInput();
    }
}

// Always waits for a new event, even with keys queued: a loop that waits for
// the mouse button to come up must not spin while keys are typed ahead.
void waitForInput() {
    showScreen();
    pump(std::chrono::milliseconds(-1));
}

void pauseOneSecond() {
    showScreen();
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::seconds(1);
    while (!keyWaiting()) {
        // A mouse event also ends a pump, so the remaining time is worked out afresh on each turn.
        // The cast cuts fractions: less than one millisecond left counts as 0 and ends the pause.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) break;
        bool got = false;
        pump(left, &got);
        // Nothing came: the time is up (the headless backend never sleeps).
        if (!got) break;
    }
}

void beep() {
    backend().bell();
}

void pasteBeep() {
    if (g_input.pasteRung) return;
    g_input.pasteRung = true;
    beep();
}

int keyForCharacter(char32_t cp) {
    if (cp < 32 || cp == 127 || cp > 0x10FFFF) return 0;
    if (cp < 127) return static_cast<int>(cp);
    const uint8_t code = unicodeToCp437(cp);
    // A code of 32 or above is the key itself: U+00E9 gives 130. The heart U+2665 has code 3,
    // which would read as a control key, so it becomes kCharKey + 0x2665.
    return code >= 32 ? code : kCharKey + static_cast<int>(cp);
}

std::string keyCharacter(int key) {
    if (isCharKey(key)) return utf8Of(static_cast<char32_t>(key - kCharKey));
    if (key < 32 || key > 255) return {};
    return cp437ToUtf8(std::string(1, static_cast<char>(key)));
}

std::string describeKey(int key) {
    // Must come before the isExtended test, which is also true for character keys because they lie
    // above kExtended.
    if (isCharKey(key)) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(key - kCharKey));
        return name;
    }
    if (isExtended(key)) return "0," + std::to_string(scanCode(key));
    std::string s = std::to_string(key);
    if (key >= 32 && key < 127) s += std::string(" '") + static_cast<char>(key) + "'";
    return s;
}

void typeAhead(std::initializer_list<int> ks) {
    for (int k : ks)
        g_input.keys.push_back(k);
}

} // namespace mql::pc
