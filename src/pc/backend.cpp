// The one backend the program runs on, and the pump that turns what it
// collects into keys and mouse state.
#include "pc/backend.hpp"

#include <cstdlib>

#include "pc/input_state.hpp"
#include "pc/keyboard.hpp"

namespace mql::pc {

namespace detail {

InputState g_input;

namespace {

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

} // namespace

void pump(std::chrono::milliseconds timeout, bool* gotAny) {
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

} // namespace detail

using detail::g_input;
using detail::InputState;
using detail::pump;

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

void takeInput(std::chrono::milliseconds timeout) {
    pump(timeout);
}

} // namespace mql::pc
