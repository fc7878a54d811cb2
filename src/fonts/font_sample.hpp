// The chooser's sample: the FIGure Alt+G would make with the highlighted font,
// rendered in memory. At most one FIGlet runs for it; a run for a font the
// user has moved past is ended; a run starts only when no key is waiting, so
// a burst of keys costs one run; the last samples are kept.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "fonts/figlet_options.hpp"
#include "os/child_start.hpp"

namespace mql {

constexpr std::size_t kSamplesKept = 64;
constexpr int kSampleRows = 11;
// A sample's output past this is not FIGlet drawing a few lines: the run is
// ended and the rows so far are the sample.
constexpr std::size_t kSampleOutputLimit = 1024 * 1024;

// What a sample is of, and how FIGlet is run for it.
struct SampleRequest {
    FigletRun figlet;     // its input: the text lines as Alt+G sends them
    std::string settings; // width, justification and custom parameters
    int textLines = 0;    // lines in its input
};

struct Sample {
    std::string fontPath, input, settings;
    std::vector<std::string> rows; // the first kSampleRows rows as FIGlet wrote them
    int rowCount = 0;              // rows FIGlet wrote
    int longest = 0;               // its longest row, trailing blanks included
    bool failed = false;
    std::string errorLine;
};

struct FontSampler {
    std::deque<Sample> kept; // the most recent last
    os::BackgroundRun run;
    bool running = false;
    SampleRequest runFor;
    int runsStarted = 0;
};

// The text Alt+G renders (lines 1 to the last non-empty one), or the font's
// name when every line is empty, in the code page of the screen.
std::string sampleText(const AppState& s, int font);
// The same text as the notice and the "every character" filter read it.
std::string noticeText(const AppState& s, int font);
// The request for catalogue entry `font` with the current settings.
SampleRequest sampleRequest(const AppState& s, int font);
// The kept sample for the request, or nullptr.
const Sample* findSample(FontSampler& sampler, const SampleRequest& wanted);
// One step of the sampler: a run for anything but `wanted` is ended, a run
// that has finished is kept, and when `wanted` is neither kept nor running
// (and no key is waiting) its run starts. `wanted` null: nothing is wanted.
void stepSampler(FontSampler& sampler, const SampleRequest* wanted, bool keyWaiting);
// Ends the run in flight, if any.
void endSampler(FontSampler& sampler);
// True while the run for `wanted` is going.
bool drawing(const FontSampler& sampler, const SampleRequest& wanted);

// The rows, row count and longest row of FIGlet's output.
void measureOutput(const std::string& output, Sample& into);
// True when FIGlet did not have to break the text: no more rows than the
// font's height times the text lines (height 0: not known) and no row wider
// than the width.
bool sampleFits(const Sample& sample, int height, int textLines, double width);

} // namespace mql
