#include "figure/preview_jobs.hpp"

#include "fonts/figlet_options.hpp"
#include "os/paths.hpp"
#include "pc/code_page.hpp"

namespace mql {

namespace {

// Held per font until its turn; a FIGlet that writes more waits for it.
constexpr std::size_t kHeldOutput = 256 * 1024;

std::string headingOf(PreviewJobs& p, const AppState& s, std::size_t font) {
    if (p.headingTaken) return {};
    p.headingTaken = true;
    // In the code page without UTF-8, as the viewer shows such a file.
    const std::string& name = s.fonts.entries[font].displayName;
    return "Font: " + (s.utf8ControlFile.empty() ? pc::utf8ToCp437(name) : name) + "\n";
}

} // namespace

PreviewJobs previewJobs(const AppState& s, const std::string& textFile, int textHandle) {
    PreviewJobs p;
    p.count = fontCount(s.fonts);
    p.jobs = figletJobs(s);
    // Looked up once for the thousand runs.
    const std::string input = os::pathForReading(textFile);
    for (int font = 0; font < p.count; ++font) {
        const auto i = static_cast<std::size_t>(font);
        os::RunDescription run = figletDescription(figletRun(s, s.fonts.entries[i].fontPath, {}));
        run.input.reset();
        run.redirect.in = input;
        run.redirect.inHandle = textHandle;
        run.outputLimit = kHeldOutput;
        addJob(p.jobs, std::move(run), i);
    }
    return p;
}

std::vector<PreviewPiece> collectPreviewPieces(PreviewJobs& p, const AppState& s) {
    std::vector<PreviewPiece> pieces;
    // A FIGure too big to hold goes out as it comes once it is next.
    if (StartedJob* r = nextJob(p.jobs);
        r && !r->run.done() && r->run.output.size() >= kHeldOutput) {
        PreviewPiece piece;
        piece.bytes = headingOf(p, s, r->tag) + r->run.output;
        pieces.push_back(std::move(piece));
        r->run.output.clear();
    }
    while (StartedJob* r = nextJob(p.jobs)) {
        if (!r->run.done()) break;
        PreviewPiece piece;
        piece.fontDone = true;
        piece.errors = std::move(r->run.errors);
        piece.result = r->run.result;
        // The file bound ended it: said as FIGlet would say its own complaint.
        if (piece.result.pastFileLimit) piece.errors += figletFailureLine(piece.result) + "\r\n";
        piece.bytes = headingOf(p, s, r->tag);
        const bool going = piece.result.outcome == os::ProgramRun::Exited;
        if (going) piece.bytes += r->run.output;
        pieces.push_back(std::move(piece));
        dropNextJob(p.jobs);
        p.headingTaken = false;
        if (!going) break;
    }
    return pieces;
}

} // namespace mql
