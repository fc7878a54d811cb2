// Runs not waited for, side by side (the preview): waiting on several at
// once and ending them.
#pragma once

#include <chrono>
#include <vector>

#include "os/child_start.hpp"

namespace mql::os {

// Waits at most `timeout` for one of the runs to end or for input, which goes
// into the keyboard buffer. The runs that ended are marked done.
void waitForRuns(const std::vector<BackgroundRun*>& runs, std::chrono::milliseconds timeout);
// Ends a run that is still going. One in a group of its own: SIGKILL to the
// group at once. Any other: SIGTERM, then SIGKILL after a short grace.
void stopRun(BackgroundRun& run);
// How many programs can run at once: the processors online.
int processorCount();

} // namespace mql::os
