#include "figure/preview_jobs.hpp"

#include <algorithm>
#include <cstdlib>

#include "figure/figlet_run.hpp"
#include "os/files.hpp"
#include "pc/code_page.hpp"

namespace mql {

namespace {

// Held per font until its turn; a FIGlet that writes more waits for it.
constexpr std::size_t kHeldOutput = 256 * 1024;

// One run per processor: a 1000-font preview took 846 ms so (median of 7,
// 15 processors shared, load average 32), 3217 ms one after another.
// MARQLAB_JOBS sets another number (1: one after another).
int jobsAtOnce() {
    int jobs = platform::processorCount();
    const std::string forced = platform::environment("MARQLAB_JOBS");
    if (!forced.empty()) jobs = std::atoi(forced.c_str());
    return std::clamp(jobs, 1, 64);
}

std::string headingOf(PreviewRun& p, const AppState& s) {
    if (p.headingTaken) return {};
    p.headingTaken = true;
    // In the code page without UTF-8, as the viewer shows such a file.
    const std::string& name = s.fonts.displayName[p.font];
    return "Font: " + (s.utf8ControlFile.empty() ? platform::utf8ToCp437(name) : name) + "\n";
}

} // namespace

PreviewJobs previewJobs(const AppState& s, const std::string& textFile, int textHandle) {
    PreviewJobs p;
    p.count = s.fonts.fontCount;
    p.jobs = jobsAtOnce();
    // Looked up once for the thousand runs.
    p.redirect.in = platform::pathForReading(textFile);
    p.redirect.inHandle = textHandle;
    return p;
}

void startPreviewRuns(PreviewJobs& p, const AppState& s) {
    // Runs done but not yet taken are held too, up to a few per job.
    const std::size_t held = static_cast<std::size_t>(4 * p.jobs);
    int running = 0;
    for (auto& r : p.pending)
        running += r.run.done() ? 0 : 1;
    while (p.started < p.count && p.pending.size() < held && running < p.jobs) {
        const auto font = static_cast<std::size_t>(p.started++);
        CommandLine line = FigletCommandLine(s, p.redirect, s.fonts.fontPath[font]);
        p.pending.push_back({platform::startProgram(line.program, line.args, p.redirect), font});
        p.pending.back().run.outputLimit = kHeldOutput;
        ++running;
    }
}

std::vector<PreviewPiece> collectPreviewPieces(PreviewJobs& p, const AppState& s) {
    std::vector<PreviewPiece> pieces;
    // A FIGure too big to hold goes out as it comes once it is next.
    if (!p.pending.empty() && !p.pending.front().run.done() &&
        p.pending.front().run.output.size() >= kHeldOutput) {
        PreviewRun& r = p.pending.front();
        PreviewPiece piece;
        piece.bytes = headingOf(r, s) + r.run.output;
        pieces.push_back(std::move(piece));
        r.run.output.clear();
    }
    while (!p.pending.empty() && p.pending.front().run.done()) {
        PreviewRun& r = p.pending.front();
        PreviewPiece piece;
        piece.fontDone = true;
        piece.errors = std::move(r.run.errors);
        piece.result = r.run.result;
        piece.bytes = headingOf(r, s);
        const bool going = piece.result.outcome == platform::ProgramRun::Exited;
        if (going) piece.bytes += r.run.output;
        pieces.push_back(std::move(piece));
        p.pending.pop_front();
        if (!going) break;
    }
    return pieces;
}

void waitForPreviewRuns(PreviewJobs& p, std::chrono::milliseconds timeout) {
    std::vector<platform::BackgroundRun*> waiting;
    for (auto& r : p.pending)
        waiting.push_back(&r.run);
    platform::waitForRuns(waiting, timeout);
}

void abandonPreview(PreviewJobs& p) {
    for (auto& r : p.pending)
        platform::stopRun(r.run);
    p.pending.clear();
    p.started = p.count;
}

} // namespace mql
