/*
 * Turns line-mode text into UTF-8 on standard output, without curses or any change of terminal
 * modes. Screen updates draw nothing; finish prints the last words if the screen was full.
 */
#include "term/line_backend.hpp"

#include <langinfo.h>
#include <poll.h>
#include <wchar.h>

#include <clocale>
#include <cstring>
#include <string>

#include "pc/code_page.hpp"
#include "term/endings.hpp"

namespace mql::term {

namespace {

struct LineBackend final : pc::Backend {
    void present(const pc::TextScreen&) override {}
    void lineText(std::string_view cp437) override {
        std::string out;
        for (char ch : cp437) {
            // These four go out unchanged, a bell is dropped, and any other byte is converted on
            // its own.
            if (ch == '\n' || ch == '\r' || ch == '\b' || ch == '\t')
                out += ch;
            else if (ch != '\a')
                out += pc::cp437ToUtf8(std::string_view(&ch, 1));
        }
        writeAll(out);
    }
    void collect(std::chrono::milliseconds timeout, std::vector<pc::InputEvent>&) override {
        // Nothing ever comes: a pause runs its full time.
        if (timeout.count() > 0) poll(nullptr, 0, static_cast<int>(timeout.count()));
    }
    bool hasMouse() override { return false; }
    void bell() override {}
    int charWidth(char32_t cp) override { return displayWidth(cp); }
    void leaveForProgram() override {}
    void returnFromProgram() override {}
    void sendClipboard(std::string_view) override {}
    void finish(const pc::TextScreen& s) override {
        if (s.fullScreen) writeAll(pc::lastWordsText(s, "\n"));
    }
};

} // namespace

int displayWidth(char32_t cp) {
    // Runs once, at the first call; the character type stays changed for the whole process.
    static const bool ready = [] {
        setlocale(LC_CTYPE, "");
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
        return true;
    }();
    (void)ready;
    // Gives -1 for an unprintable character, which callers must expect.
    return wcwidth(static_cast<wchar_t>(cp));
}

std::unique_ptr<pc::Backend> makeLineBackend() {
    return std::make_unique<LineBackend>();
}

} // namespace mql::term
