// The programs this process has started and not yet waited for, kept where a
// signal handler can reach them, so that nothing outlives an ending by a signal.
#pragma once

#include <sys/types.h>

namespace mql::os {

// A child just made, called with signals held from before it was made, so
// an ending in between cannot miss it.
void trackChild(pid_t pid);
// After the child has been waited for.
void untrackChild(pid_t pid);
// Async-signal-safe: SIGTERM to every child on the list and to its group, a
// short grace for them to end, then SIGKILL to any still there; each is
// waited for.
void endChildren();

} // namespace mql::os
