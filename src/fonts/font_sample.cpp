#include "fonts/font_sample.hpp"

#include <algorithm>

#include "fonts/figlet_options.hpp"
#include "os/fed_run.hpp"
#include "os/files.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

bool sameSample(const std::string& path, const std::string& input, const std::string& settings,
                const SampleRequest& r) {
    return path == r.fontPath && input == r.input && settings == r.settings;
}

void keep(FontSampler& sampler, Sample sample) {
    sampler.kept.push_back(std::move(sample));
    while (sampler.kept.size() > kSamplesKept)
        sampler.kept.pop_front();
}

Sample sampleOf(const SampleRequest& r, const platform::BackgroundRun& run) {
    Sample sample;
    sample.fontPath = r.fontPath;
    sample.input = r.input;
    sample.settings = r.settings;
    measureOutput(run.output, sample);
    const auto outcome = run.result.outcome;
    const bool cut =
        outcome == platform::ProgramRun::Stopped && run.output.size() >= kSampleOutputLimit;
    if (!cut && (outcome != platform::ProgramRun::Exited || run.result.status != 0)) {
        sample.failed = true;
        sample.errorLine = run.result.firstErrorLine;
        if (sample.errorLine.empty())
            sample.errorLine = "Could not process FIGure - an error occured";
    }
    return sample;
}

} // namespace

std::string sampleText(const AppState& s, int font) {
    int last = -1;
    for (int i = 3; i >= 0; --i)
        if (!s.textLines[static_cast<size_t>(i)].empty()) {
            last = i;
            break;
        }
    if (last < 0)
        return font >= 0 && font < s.fonts.fontCount
                   ? s.fonts.displayName[static_cast<size_t>(font)]
                   : std::string();
    std::string text;
    for (int i = 0; i <= last; ++i)
        text += s.textLines[static_cast<size_t>(i)] + "\n";
    return text;
}

SampleRequest sampleRequest(const AppState& s, int font) {
    SampleRequest r;
    if (font < 0 || font >= s.fonts.fontCount) return r;
    r.fontPath = s.fonts.fontPath[static_cast<size_t>(font)];
    std::string text = sampleText(s, font);
    if (text.empty() || text.back() != '\n') text += "\n";
    // Alt+G's process file: each line as FIGlet is sent it, with a line feed.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        r.input += FigletText(s, text.substr(start, end - start)) + "\n";
        ++r.textLines;
        start = end + 1;
    }
    r.settings = plainNumber(s.outputWidth) + '\n' + std::to_string(s.justification) + '\n' +
                 s.customParameters;
    r.program = s.figletProgram;
    r.args = figletRenderingOptions(s, r.fontPath);
    return r;
}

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
    return sampler.running && sameSample(r.fontPath, r.input, r.settings, wanted);
}

void stepSampler(FontSampler& sampler, const SampleRequest* wanted, bool keyWaiting) {
    if (sampler.running && (!wanted || !drawing(sampler, *wanted))) endSampler(sampler);
    if (sampler.running) {
        platform::BackgroundRun& run = sampler.run;
        if (!run.done() && run.output.size() >= kSampleOutputLimit) platform::killRun(run);
        if (run.done()) {
            keep(sampler, sampleOf(sampler.runFor, run));
            sampler.running = false;
            sampler.run = {};
        }
    }
    if (sampler.running || !wanted || keyWaiting || wanted->fontPath.empty()) return;
    if (findSample(sampler, *wanted)) return;
    sampler.runFor = *wanted;
    sampler.run = platform::startProgramFed(wanted->program, wanted->args, wanted->input);
    sampler.run.outputLimit = kSampleOutputLimit;
    sampler.running = true;
    ++sampler.runsStarted;
    // A run that could not start is a sample at once.
    if (sampler.run.done()) stepSampler(sampler, wanted, keyWaiting);
}

void endSampler(FontSampler& sampler) {
    if (!sampler.running) return;
    platform::killRun(sampler.run);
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
        row = platform::screenFormOfLine(row);
        into.longest = std::max(into.longest, platform::textColumns(row));
        if (into.rowCount < kSampleRows) into.rows.push_back(std::move(row));
        ++into.rowCount;
        start = end + 1;
    }
}

bool sampleFits(const Sample& sample, int height, int textLines, double width) {
    if (sample.failed) return false;
    if (height > 0 && sample.rowCount > height * textLines) return false;
    return sample.longest <= width;
}

} // namespace mql
