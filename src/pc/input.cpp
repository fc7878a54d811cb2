// The emulated PC shared by every backend: the keyboard buffer with the F5
// shortcut, the mouse driver model, the pause and the idle wait.
#include <algorithm>
#include <cstdlib>
#include <deque>

#include "pc/backend.hpp"
#include "pc/keyboard.hpp"
#include "pc/mouse.hpp"

namespace mql::pc {

namespace {

struct MouseModel {
    bool present = false;
    int hide = -1;
    int x = 0, y = 0;
    bool left = false, right = false;
    int wheel = 0; // notches since the last read, as a signed byte holds them
    int xMin = 0, xMax = 639, yMin = 0, yMax = 199;
};

// Marks a pasted key in the buffer; readKey takes the mark off.
constexpr int kPastedKey = 0x40000000;

struct InputState {
    std::unique_ptr<Backend> backend;
    std::deque<int> keys;
    bool lastPasted = false;
    bool keepPastedBreaks = false;
    bool pasteRung = false; // the paste now coming has had its one bell
    std::vector<int> f5;
    MouseModel mouse;
    // Events that came behind a button change in the same batch. The program
    // polls the button state, so a quick click (press and release in one
    // read) must show its press until the program next waits.
    std::deque<InputEvent> held;
};

InputState g_input;

// True when the report changed a button.
bool applyMouse(const MouseReport& m) {
    auto& mm = g_input.mouse;
    mm.x = std::clamp((m.col - 1) * 8, mm.xMin, mm.xMax);
    mm.y = std::clamp((m.row - 1) * 8, mm.yMin, mm.yMax);
    mm.wheel = std::clamp(mm.wheel + m.wheel, -128, 127);
    bool changed = m.left != mm.left || m.right != mm.right;
    mm.left = m.left;
    mm.right = m.right;
    return changed;
}

void apply(const InputEvent& e, bool& buttonChanged) {
    if (e.kind == InputEvent::Quit) {
        g_input.keys.clear();
        g_input.held.clear();
        throw QuitRequested{};
    }
    if (e.kind == InputEvent::PasteDrop) {
        pasteBeep();
    } else if (e.kind == InputEvent::Key) {
        if (!e.pasted) g_input.pasteRung = false;
        if (e.pasted && e.key == keys::Enter && !g_input.keepPastedBreaks) return;
        if (e.key == keys::F5 && !g_input.f5.empty()) {
            for (int k : g_input.f5)
                g_input.keys.push_back(k);
        } else {
            g_input.keys.push_back(e.pasted ? e.key | kPastedKey : e.key);
        }
    } else if (e.kind == InputEvent::Mouse && g_input.mouse.present) {
        buttonChanged = applyMouse(e.mouse);
    }
}

// Takes in input up to and including the next button change. Events held
// behind a change wait for the next wait, which takes them without blocking.
void pump(std::chrono::milliseconds timeout, bool* gotAny = nullptr) {
    auto& held = g_input.held;
    if (held.empty()) {
        std::vector<InputEvent> events;
        backend().collect(timeout, events);
        held.assign(events.begin(), events.end());
    } else if (timeout.count() == 0) {
        if (gotAny) *gotAny = false;
        return;
    }
    if (gotAny) *gotAny = !held.empty();
    bool buttonChanged = false;
    while (!held.empty() && !buttonChanged) {
        InputEvent e = held.front();
        held.pop_front();
        apply(e, buttonChanged);
    }
}

} // namespace

void installBackend(std::unique_ptr<Backend> b) {
    g_input = InputState{};
    g_input.backend = std::move(b);
    resetScreen();
    setUnicodeText(false); // until the settings say otherwise
}

Backend& backend() {
    // Every program and test installs its backend before it draws or reads.
    if (!g_input.backend) std::abort();
    return *g_input.backend;
}

void shutdownPlatform() {
    if (g_input.backend) g_input.backend->finish(screen());
}

int readKey() {
    if (g_input.keys.empty()) pump(std::chrono::milliseconds(0));
    if (g_input.keys.empty()) return 0;
    int k = g_input.keys.front();
    g_input.keys.pop_front();
    g_input.lastPasted = (k & kPastedKey) != 0;
    return k & ~kPastedKey;
}

bool lastKeyPasted() {
    return g_input.lastPasted;
}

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
            if (held.front().kind == InputEvent::Key) ++dropped;
            held.pop_front();
        }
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
    if (mark > k.size()) mark = k.size();
    auto hit = std::find(k.begin() + static_cast<long>(mark), k.end(), keys::Escape);
    if (hit == k.end()) return false;
    k.erase(hit);
    return true;
}

void takeInput(std::chrono::milliseconds timeout) {
    pump(timeout);
}

void keepPastedLineBreaks(bool keep) {
    g_input.keepPastedBreaks = keep;
}

void setF5Text(const std::string& utf8) {
    g_input.f5.clear();
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char u = decodeUtf8(std::string_view(utf8).substr(i));
        i += std::max<size_t>(u.length, 1);
        if (u.status != Utf8Char::Whole) continue;
        if (int k = keyForCharacter(u.cp)) g_input.f5.push_back(k);
    }
}

void showScreen() {
    backend().present(screen());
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
    return code >= 32 ? code : kCharKey + static_cast<int>(cp);
}

std::string keyCharacter(int key) {
    if (isCharKey(key)) return utf8Of(static_cast<char32_t>(key - kCharKey));
    if (key < 32 || key > 255) return {};
    return cp437ToUtf8(std::string(1, static_cast<char>(key)));
}

std::string describeKey(int key) {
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

void mouseInterrupt(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    auto& m = g_input.mouse;
    switch (ax) {
    case 0: {
        // The backend says whether there is one (MARQLAB_NOMOUSE is its to read).
        const bool present = backend().hasMouse();
        m = MouseModel{};
        m.present = present;
        ax = present ? -1 : 0;
        bx = present ? 2 : 0;
        break;
    }
    case 1:
        if (m.hide < 0) ++m.hide;
        break;
    case 2: --m.hide; break;
    case 3:
        if (m.present) pump(std::chrono::milliseconds(0));
        bx = static_cast<int16_t>((m.left ? 1 : 0) | (m.right ? 2 : 0) |
                                  (static_cast<uint8_t>(static_cast<int8_t>(m.wheel)) << 8));
        m.wheel = 0;
        cx = static_cast<int16_t>(m.x);
        dx = static_cast<int16_t>(m.y);
        break;
    case 7:
        m.xMin = std::min(cx, dx);
        m.xMax = std::max(cx, dx);
        m.x = std::clamp(m.x, m.xMin, m.xMax);
        break;
    case 8:
        m.yMin = std::min(cx, dx);
        m.yMax = std::max(cx, dx);
        m.y = std::clamp(m.y, m.yMin, m.yMax);
        break;
    default: break;
    }
}

int mouseHideCounter() {
    return g_input.mouse.hide;
}

void typeAhead(std::initializer_list<int> ks) {
    for (int k : ks)
        g_input.keys.push_back(k);
}

} // namespace mql::pc
