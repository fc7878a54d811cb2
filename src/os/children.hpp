// The programs this process has started and not yet waited for, kept where a
// signal handler can reach them, so that nothing outlives an ending by a signal.
#pragma once

#include <sys/types.h>

namespace mql::platform {

// fork() with signals held back until the child is on the list, so an
// ending in between cannot miss it. The child starts with them all held;
// the code it runs before exec sets its own mask.
pid_t forkTracked();
// A child made another way (the system's spawn), called with signals held
// from before it was made.
void trackChild(pid_t pid);
// After the child has been waited for.
void untrackChild(pid_t pid);
// Async-signal-safe: SIGTERM to every child on the list, a short grace for
// them to end, then SIGKILL to any still there; each is waited for.
void endChildren();

} // namespace mql::platform
