/*
 * Runs wait in one queue and move to a second when started; the caller takes results from the
 * front of that one. Nothing here starts a run but startJobs, so it has to be called again as runs
 * end or are dropped.
 */
#include "fonts/figlet_jobs.hpp"

#include <algorithm>

#include "os/background_run.hpp"

namespace mql {

// One run per processor: a 1000-font preview took 846 ms so (median of 7,
// 15 processors shared, load average 32), 3217 ms one after another.
int figletRunsAtOnce(const AppState& s) {
    const int jobs = s.figletJobs > 0 ? s.figletJobs : os::processorCount();
    return std::clamp(jobs, 1, 64);
}

FigletJobs figletJobs(const AppState& s, std::size_t held) {
    FigletJobs j;
    j.atOnce = figletRunsAtOnce(s);
    j.held = held > 0 ? held : static_cast<std::size_t>(4 * j.atOnce);
    return j;
}

void addJob(FigletJobs& j, os::RunDescription run, std::size_t tag) {
    // Many at once: the spawner threads make them.
    run.aside = true;
    j.waiting.push_back({std::move(run), tag});
}

void startJobs(FigletJobs& j) {
    int running = 0;
    for (auto& r : j.started)
        running += r.run.done() ? 0 : 1;
    // A finished run frees a place under atOnce but counts against held until dropped: with 4 and
    // 16, a slow first run lets 15 others finish behind it, then starting stops.
    while (!j.waiting.empty() && j.started.size() < j.held && running < j.atOnce) {
        FigletJob job = std::move(j.waiting.front());
        j.waiting.pop_front();
        j.started.push_back({os::startRun(job.run), job.tag});
        ++running;
    }
}

// The pointer stays good while startJobs appends to the deque, until dropNextJob or abandonJobs
// removes the run.
StartedJob* nextJob(FigletJobs& j) {
    return j.started.empty() ? nullptr : &j.started.front();
}

void dropNextJob(FigletJobs& j) {
    if (j.started.empty()) return;
    os::stopRun(j.started.front().run);
    j.started.pop_front();
}

bool jobsLeft(const FigletJobs& j) {
    return !j.waiting.empty() || !j.started.empty();
}

void waitForJobs(FigletJobs& j, std::chrono::milliseconds timeout) {
    std::vector<os::BackgroundRun*> runs;
    for (auto& r : j.started)
        if (!r.run.done()) runs.push_back(&r.run);
    // With no run going this returns at once, without waiting for input.
    if (runs.empty()) return;
    os::waitForRuns(runs, timeout);
}

void abandonJobs(FigletJobs& j) {
    for (auto& r : j.started)
        os::stopRun(r.run);
    j.started.clear();
    j.waiting.clear();
}

} // namespace mql
