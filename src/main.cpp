#include <cstdio>
#include <string>

#include "platform/terminal.hpp"
#include "startup/startup.hpp"

int main(int argc, char** argv) {
    // The DOS command tail: the words after the program name, one blank apart.
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    auto terminal = mql::platform::makeTerminalBackend();
    if (!terminal) {
        std::fputs("marqlab: needs a terminal (standard input and output)\n", stderr);
        return 1;
    }
    mql::platform::installBackend(std::move(terminal));
    return mql::runMarqueelab(tail);
}
