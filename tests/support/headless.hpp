// The headless backend: scripted keys and mouse, a readable screen, and waits
// that never sleep. A test queues input, runs program code, and reads
// screen() back. When the program waits for input and the script has run
// out, ScriptExhausted is thrown: that is how a test stops the program.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "pc/backend.hpp"
#include "pc/keyboard.hpp"

namespace mql::pc {

// Not a std::exception, so no failure handler of the program swallows it.
struct ScriptExhausted {};

struct HeadlessBackend : Backend {
    // One step is what one wait brings: nothing (idle) or some events.
    struct Step {
        std::vector<InputEvent> events;
    };
    std::deque<Step> script;
    std::string transcript; // line-mode text, as the terminal would show it
    std::string finalText;  // what finish() left on the terminal
    int bells = 0;
    std::vector<std::string> clipboardSequences; // as the terminal would get them
    int presents = 0;
    int programsWithTerminal = 0;
    int idleWaits = 0; // waits that found the script empty or an idle step
    // With keepSettled, the screen as shown (cells, colours, cursor) at every
    // wait for input without a time limit: what the user sees settle.
    bool keepSettled = false;
    std::vector<std::string> settled;
    bool mouse = true;
    bool finished = false;

    void present(const TextScreen& s) override;
    void lineText(std::string_view cp437) override;
    void collect(std::chrono::milliseconds timeout, std::vector<InputEvent>& out) override;
    bool hasMouse() override { return mouse; }
    void bell() override { ++bells; }
    // wcwidth in a UTF-8 locale, as the terminal backend asks it.
    int charWidth(char32_t cp) override;
    void sendClipboard(std::string_view sequence) override {
        clipboardSequences.emplace_back(sequence);
    }
    void leaveForProgram() override { ++programsWithTerminal; }
    void returnFromProgram() override {}
    void finish(const TextScreen& s) override;
};

// Installs a fresh headless backend and returns it.
HeadlessBackend& installHeadless();
// The installed headless backend (the current backend must be headless).
HeadlessBackend& headless();

// Script helpers, appended in order.
void scriptKey(int key);
void scriptKeys(std::initializer_list<int> keys);
void scriptText(std::string_view cp437); // one key per character
// UTF-8 text typed as a terminal sends it: one key per character, a code
// page character as its code, any other as a character key.
void scriptTyped(std::string_view utf8);
void scriptClick(int row, int col); // press and release of the left button
void scriptMouse(int row, int col, bool left, bool right = false);
void scriptIdle(); // one wait that brings nothing (a pause that runs its full second)
// Several events that arrive in the same wait (a click with a key waiting).
void scriptTogether(std::vector<InputEvent> events);
InputEvent keyEvent(int key);
InputEvent mouseEvent(int row, int col, bool left, bool right = false);

} // namespace mql::pc
