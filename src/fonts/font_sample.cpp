/*
 * Builds a request from the text, font and settings, then answers it from the kept samples or from
 * one background FIGlet run whose output is measured into a new sample. Control sits in
 * stepSampler, which has to be called again and again, because a finished run is collected only
 * there. Font path, input and settings together identify a sample, and the same three are compared
 * for a kept sample and for the run in flight.
 */
#include "fonts/font_sample.hpp"

#include <algorithm>

#include "fonts/figlet_options.hpp"
#include "fonts/font_glyphs.hpp"
#include "os/background_run.hpp"
#include "os/files.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

bool sameSample(const std::string& path, const std::string& input, const std::string& settings,
                const SampleRequest& r) {
    return path == r.figlet.fontPath && input == r.figlet.input && settings == r.settings;
}

void keep(FontSampler& sampler, Sample sample) {
    sampler.kept.push_back(std::move(sample));
    while (sampler.kept.size() > kSamplesKept)
        sampler.kept.pop_front();
}

Sample sampleOf(const SampleRequest& r, const os::BackgroundRun& run) {
    Sample sample;
    sample.fontPath = r.figlet.fontPath;
    sample.input = r.figlet.input;
    sample.settings = r.settings;
    measureOutput(run.output, sample);
    const auto outcome = run.result.outcome;
    // A run stopped with its output at the limit counts as a success with the rows it has; any
    // other stopped run, or an exit status other than 0, is a failure.
    const bool cut = outcome == os::ProgramRun::Stopped && run.output.size() >= kSampleOutputLimit;
    if (!cut && (outcome != os::ProgramRun::Exited || run.result.status != 0)) {
        sample.failed = true;
        sample.errorLine = figletFailureLine(run.result);
        if (sample.errorLine.empty())
            sample.errorLine = "Could not process FIGure - an error occured";
    }
    return sample;
}

} // namespace

std::string sampleText(const AppState& s, int font) {
    int last = -1;
    // Searching back from the fourth line keeps blank lines inside the text: "A", "", "B", ""
    // gives last = 2, so the empty second line is sent too.
    for (int i = 3; i >= 0; --i)
        if (!s.textLines[static_cast<size_t>(i)].empty()) {
            last = i;
            break;
        }
    if (last < 0)
        return font >= 0 && font < fontCount(s.fonts)
                   ? s.fonts.entries[static_cast<size_t>(font)].displayName
                   : std::string();
    std::string text;
    for (int i = 0; i <= last; ++i)
        text += s.textLines[static_cast<size_t>(i)] + "\n";
    return text;
}

std::string noticeText(const AppState& s, int font) {
    // The lines run together, as Alt+G's notice reads them: a line break is
    // FIGlet's, never a character of the text.
    std::string text;
    for (const std::string& line : s.textLines)
        text += line;
    return text.empty() ? sampleText(s, font) : text;
}

SampleRequest sampleRequest(const AppState& s, int font) {
    SampleRequest r;
    if (font < 0 || font >= fontCount(s.fonts)) return r;
    std::string text = sampleText(s, font);
    // The font's name comes without a line feed. The loop below relies on one at the end: without
    // it find returns npos, end + 1 wraps to 0 and the loop never finishes.
    if (text.empty() || text.back() != '\n') text += "\n";
    // Alt+G's process file: each line as FIGlet is sent it, with a line feed.
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    r.figlet = figletRun(s, s.fonts.entries[static_cast<size_t>(font)].fontPath, lines);
    r.textLines = static_cast<int>(lines.size());
    // The line feeds keep neighbouring values apart: width 80 with justification 1 does not run
    // together as 801.
    r.settings = plainNumber(s.outputWidth) + '\n' + std::to_string(s.justification) + '\n' +
                 s.customParameters;
    return r;
}

// The pointer is good only until the next findSample or stepSampler call, since both may move or
// drop kept samples.
const Sample* findSample(FontSampler& sampler, const SampleRequest& wanted) {
    for (auto it = sampler.kept.begin(); it != sampler.kept.end(); ++it)
        if (sameSample(it->fontPath, it->input, it->settings, wanted)) {
            // Seen again: the last to go.
            Sample again = std::move(*it);
            sampler.kept.erase(it);
            sampler.kept.push_back(std::move(again));
            return &sampler.kept.back();
        }
    return nullptr;
}

bool drawing(const FontSampler& sampler, const SampleRequest& wanted) {
    const SampleRequest& r = sampler.runFor;
    return sampler.running && sameSample(r.figlet.fontPath, r.figlet.input, r.settings, wanted);
}

void stepSampler(FontSampler& sampler, const SampleRequest* wanted, bool keyWaiting) {
    if (sampler.running && (!wanted || !drawing(sampler, *wanted))) endSampler(sampler);
    if (sampler.running) {
        os::BackgroundRun& run = sampler.run;
        if (!run.done() && run.output.size() >= kSampleOutputLimit) os::stopRun(run);
        if (run.done()) {
            keep(sampler, sampleOf(sampler.runFor, run));
            sampler.running = false;
            sampler.run = {};
        }
    }
    // A waiting key holds back only a new start; a finished run has been collected above. The
    // empty path is what sampleRequest leaves for an index outside the catalogue.
    if (sampler.running || !wanted || keyWaiting || wanted->figlet.fontPath.empty()) return;
    if (findSample(sampler, *wanted)) return;
    if (zippedFontPastBound(wanted->figlet.fontPath)) {
        Sample refused;
        refused.fontPath = wanted->figlet.fontPath;
        refused.input = wanted->figlet.input;
        refused.settings = wanted->settings;
        refused.failed = true;
        refused.errorLine = "too large to read";
        keep(sampler, std::move(refused));
        return;
    }
    sampler.runFor = *wanted;
    os::RunDescription run = figletDescription(wanted->figlet);
    run.outputLimit = kSampleOutputLimit;
    sampler.run = os::startRun(run);
    sampler.running = true;
    ++sampler.runsStarted;
    // A run that could not start is a sample at once.
    if (sampler.run.done()) stepSampler(sampler, wanted, keyWaiting);
}

// The output so far is thrown away and no sample is kept, so the same request later needs a fresh
// run.
void endSampler(FontSampler& sampler) {
    if (!sampler.running) return;
    os::stopRun(sampler.run);
    sampler.run = {};
    sampler.running = false;
}

void measureOutput(const std::string& output, Sample& into) {
    into.rows.clear();
    into.rowCount = 0;
    into.longest = 0;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string row = output.substr(start, end - start);
        // A TOIlet font writes UTF-8: shown as the viewers show it, measured
        // in columns.
        row = pc::screenFormOfLine(row);
        // Measured for rows past kSampleRows too, and before the move below gives the string away.
        into.longest = std::max(into.longest, pc::textColumns(row));
        if (into.rowCount < kSampleRows) into.rows.push_back(std::move(row));
        ++into.rowCount;
        start = end + 1;
    }
}

// With height 6 and 2 text lines, 12 rows still fit and 13 do not. The test uses rowCount, as rows
// holds only the first few.
bool sampleFits(const Sample& sample, int height, int textLines, double width) {
    if (sample.failed) return false;
    if (height > 0 && sample.rowCount > height * textLines) return false;
    return sample.longest <= width;
}

} // namespace mql
