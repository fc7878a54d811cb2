// The curses backend's input: raw bytes from the terminal through the
// decoder, and the wakes the signal handlers send.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/children.hpp"
#include "pc/keyboard.hpp"
#include "term/endings.hpp"
#include "term/terminal_backend.hpp"

namespace mql::term::detail {

// --- Input ------------------------------------------------------------------

// Reads what the terminal has sent so far. False once the terminal is gone.
bool TerminalBackend::readInput(InputClock::time_point now) {
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int n = poll(&p, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return true;
        char buf[512];
        ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        std::vector<pc::InputEvent> events;
        decodeBytes(decoder, std::string_view(buf, static_cast<size_t>(got)), now, events);
        for (pc::InputEvent& e : events) {
            if (e.kind == pc::InputEvent::Mouse) e.mouse.row += rowOffset; // the cell as shown
            if (e.kind != pc::InputEvent::Key || e.pasted) {
                backlog.push_back(e);
            } else if (e.key == kCtrlC) {
                raise(SIGINT); // ends here, as the driver's interrupt did
            } else if (e.key == kCtrlZ) {
                // Stopped here (unless stops are ignored); onStop asks for the repaint.
                raise(SIGTSTP);
            } else {
                backlog.push_back(e);
            }
        }
    }
}

TerminalBackend::Wakes TerminalBackend::takeWakes() {
    char buf[64];
    Wakes w;
    ssize_t n;
    while (g_restore.wakeRead >= 0 && (n = read(g_restore.wakeRead, buf, sizeof buf)) > 0) {
        w.resized = w.resized || std::memchr(buf, 'w', static_cast<size_t>(n));
        w.continued = w.continued || std::memchr(buf, 'c', static_cast<size_t>(n));
    }
    return w;
}

void TerminalBackend::deliver(std::vector<pc::InputEvent>& out) {
    if (tooSmall && curses) {
        deliverTooSmall(out);
        return;
    }
    out.insert(out.end(), backlog.begin(), backlog.end());
    backlog.clear();
}

void TerminalBackend::collect(std::chrono::milliseconds timeout, std::vector<pc::InputEvent>& out) {
    if (finished) return;
    auto start = InputClock::now();
    for (;;) {
        auto now = InputClock::now();
        if (!readInput(now)) {
            // The terminal hung up without a SIGHUP: end the same way.
            raise(SIGHUP);
            return;
        }
        Wakes w = takeWakes();
        if (w.continued && curses && !inProgram) {
            // Whatever happened to the terminal while stopped: curses mode
            // taken back from scratch, mouse included, and all repainted.
            cursesOff();
            cursesBackOn();
            present(pc::screen());
        }
        if (w.resized && curses && !inProgram) {
            if (tooSmall) deliverTooSmall(out); // what came until now was typed there
            if (finished) return;
            checkSize();
            present(pc::screen());
            pc::InputEvent e;
            e.kind = pc::InputEvent::Resize;
            out.push_back(e);
        }
        std::vector<pc::InputEvent> late;
        decodeTimeout(decoder, now, late);
        backlog.insert(backlog.end(), late.begin(), late.end());
        deliver(out);
        if (!out.empty() || timeout.count() == 0) return;

        int waitMs = -1;
        if (timeout.count() > 0) {
            auto left =
                timeout - std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
            if (left.count() <= 0) return;
            waitMs = static_cast<int>(left.count());
        }
        if (auto d = decoderWait(decoder, now)) {
            int dm = static_cast<int>(d->count());
            waitMs = waitMs < 0 ? dm : std::min(waitMs, dm);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_restore.wakeRead, POLLIN, 0}};
        poll(fds, g_restore.wakeRead >= 0 ? 2 : 1, waitMs);
    }
}

// Nothing typed on the too-small screen reaches the program, now or once the
// terminal is big enough; Escape ends it there and then.
void TerminalBackend::deliverTooSmall(std::vector<pc::InputEvent>& out) {
    const bool quit = std::any_of(backlog.begin(), backlog.end(), [](const pc::InputEvent& e) {
        return e.kind == pc::InputEvent::Key && e.key == pc::keys::Escape;
    });
    backlog.clear();
    if (quit) quitAtOnce(out);
}

// The terminal as the user had it, children ended first; the program is told
// to end with the one event it cannot ignore, so it ends as every status 0
// does, its workspace removed. Nothing of its screen is left behind.
void TerminalBackend::quitAtOnce(std::vector<pc::InputEvent>& out) {
    os::endChildren();
    finished = true;
    cursesOff();
    if (caps.xtermMeta) writeAll(kMetaEscOff);
    g_restore.armed = 0;
    std::fflush(nullptr);
    pc::InputEvent e;
    e.kind = pc::InputEvent::Quit;
    out.push_back(e);
}

} // namespace mql::term::detail
