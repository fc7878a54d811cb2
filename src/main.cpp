#include <cstdio>
#include <string>

#include "pc/code_page.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "startup/startup.hpp"
#include "term/charset_notice.hpp"
#include "term/line_backend.hpp"
#include "term/terminal.hpp"

int main(int argc, char** argv) {
    // The DOS command tail: the words after the program name, one blank apart.
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    std::string problem;
    if (mql::needsNoTerminal(tail)) {
        mql::pc::installBackend(mql::term::makeLineBackend());
    } else if (auto terminal = mql::term::makeTerminalBackend(problem)) {
        mql::pc::installBackend(std::move(terminal));
        // Said before anything else and given a moment (a key ends it).
        if (const std::string note = mql::term::charsetNotice(); !note.empty()) {
            mql::pc::printLine(note);
            mql::pc::pauseOneSecond();
        }
    } else {
        // Refused before anything is made: no workspace, no MARQLAB.INI.
        std::fprintf(stderr, "Marqueelab needs a full-screen terminal: %s\n",
                     mql::pc::printableUtf8(problem).c_str());
        return 1;
    }
    return mql::runMarqueelab(tail);
}
