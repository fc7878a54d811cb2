// FIGlet runs side by side, for the preview and the chooser's width check: a
// few at once, started and handed back in the order they were added, so what
// comes of them is the same whatever finishes first.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

#include "core/app_state.hpp"
#include "os/child_start.hpp"

namespace mql {

struct FigletJob {
    os::RunDescription run;
    std::size_t tag = 0; // the caller's: which font it is for
};

struct StartedJob {
    os::BackgroundRun run;
    std::size_t tag = 0;
};

struct FigletJobs {
    std::deque<FigletJob> waiting;  // added, not started
    std::deque<StartedJob> started; // started, not handed back, in order
    int atOnce = 1;                 // runs going at once
    std::size_t held = 0;           // runs started and not handed back at most
};

// Nothing added yet: s.figletJobs runs at once, at most `held` (0: 4 per
// run at once) started and not yet taken.
FigletJobs figletJobs(const AppState& s, std::size_t held = 0);
// FIGlet runs at once for s: its figletJobs, else one per processor; 1 to 64.
int figletRunsAtOnce(const AppState& s);
void addJob(FigletJobs& j, os::RunDescription run, std::size_t tag);
// Starts the runs added, in order, as far as the runs at once and held allow.
void startJobs(FigletJobs& j);
// The first run not handed back, or nullptr when every one has been.
StartedJob* nextJob(FigletJobs& j);
// Hands back the first run (done or not: the caller has taken it).
void dropNextJob(FigletJobs& j);
bool jobsLeft(const FigletJobs& j);
// Waits at most `timeout` for a run to end or for input (into the keyboard buffer).
void waitForJobs(FigletJobs& j, std::chrono::milliseconds timeout);
// Ends every run still going; nothing more starts.
void abandonJobs(FigletJobs& j);

} // namespace mql
