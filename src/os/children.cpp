#include "os/children.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace mql::os {

namespace {

// More than the program ever runs at once (the preview runs up to 64); a
// child that finds no slot is simply not ended by a signal.
constexpr int kSlots = 80;
std::atomic<pid_t> g_children[kSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "read from signal handlers");

// True once the child is gone (reaped here, or by someone else already).
bool reaped(pid_t pid) {
    int w = 0;
    pid_t r = waitpid(pid, &w, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);
}

} // namespace

void trackChild(pid_t pid) {
    for (auto& slot : g_children) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) break;
    }
}

void untrackChild(pid_t pid) {
    for (auto& slot : g_children) {
        pid_t mine = pid;
        if (slot.compare_exchange_strong(mine, 0)) return;
    }
}

void endChildren() {
    int saved = errno;
    bool any = false;
    for (auto& slot : g_children)
        if (pid_t pid = slot.load(); pid > 0) {
            // A run in a group of its own ends with what it started.
            kill(-pid, SIGTERM);
            kill(pid, SIGTERM);
            kill(pid, SIGCONT); // a stopped child ends only once it runs
            any = true;
        }
    // Half a second to end on their own (an editor saves its recovery file).
    for (int tick = 0; any && tick < 50; ++tick) {
        any = false;
        for (auto& slot : g_children)
            if (pid_t pid = slot.load(); pid > 0) {
                if (reaped(pid))
                    slot.store(0);
                else
                    any = true;
            }
        if (any) poll(nullptr, 0, 10);
    }
    for (auto& slot : g_children)
        if (pid_t pid = slot.exchange(0); pid > 0) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    errno = saved;
}

} // namespace mql::os
