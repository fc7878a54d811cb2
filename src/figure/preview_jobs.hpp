// The preview's FIGlet runs: one per font, side by side, taken in catalogue
// order, so PREV.TXT is the same whatever finishes first.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "os/process.hpp"

namespace mql {

// One font's run, from its start until its block is taken.
struct PreviewRun {
    platform::BackgroundRun run;
    std::size_t font = 0;
    bool headingTaken = false; // its output is going out as it comes
};

struct PreviewJobs {
    std::deque<PreviewRun> pending; // started and not yet taken, in catalogue order
    int started = 0;
    int count = 0; // the fonts of the catalogue
    int jobs = 1;  // runs at once
    platform::Redirections redirect;
};

// What goes into PREV.TXT next: a font's heading (once, before the first of
// its FIGure) and its FIGure, or as much of a big one as has come.
struct PreviewPiece {
    std::string bytes;
    bool fontDone = false;       // the font's block is whole; the rest is set
    std::string errors;          // FIGlet's complaints, for the screen
    platform::ProgramRun result; // how its run ended
};

// Nothing started yet; each font's FIGlet reads `textFile`, held open as
// `textHandle` since it was written.
PreviewJobs previewJobs(const AppState& s, const std::string& textFile, int textHandle);
// Starts runs, in catalogue order, as far as the runs at once and the runs
// held allow.
void startPreviewRuns(PreviewJobs& p, const AppState& s);
// The pieces ready now, in catalogue order. After a run that did not get
// going (no FIGlet at all) nothing more is taken.
std::vector<PreviewPiece> collectPreviewPieces(PreviewJobs& p, const AppState& s);
// Waits at most `timeout` for a run to end or for input (into the keyboard buffer).
void waitForPreviewRuns(PreviewJobs& p, std::chrono::milliseconds timeout);
// Ends the runs still going; nothing more is taken.
void abandonPreview(PreviewJobs& p);

} // namespace mql
