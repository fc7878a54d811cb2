// The preview's FIGlet runs: one per font, side by side through figlet_jobs,
// taken in catalogue order, so PREV.TXT is the same whatever finishes first.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "fonts/figlet_jobs.hpp"
#include "os/child_start.hpp"

namespace mql {

struct PreviewJobs {
    FigletJobs jobs;
    int count = 0;             // the fonts of the catalogue
    bool headingTaken = false; // the next font's output is going out as it comes
};

// What goes into PREV.TXT next: a font's heading (once, before the first of
// its FIGure) and its FIGure, or as much of a big one as has come.
struct PreviewPiece {
    std::string bytes;
    bool fontDone = false; // the font's block is whole; the rest is set
    std::string errors;    // FIGlet's complaints, for the screen
    os::ProgramRun result; // how its run ended
};

// One run per font, none started yet; each font's FIGlet reads `textFile`,
// held open as `textHandle` since it was written.
PreviewJobs previewJobs(const AppState& s, const std::string& textFile, int textHandle);
// The pieces ready now, in catalogue order. After a run that did not get
// going (no FIGlet at all) nothing more is taken.
std::vector<PreviewPiece> collectPreviewPieces(PreviewJobs& p, const AppState& s);

} // namespace mql
