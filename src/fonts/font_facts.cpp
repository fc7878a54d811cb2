// What the font chooser learns about the fonts, and the readings that teach
// it: the glyphs, the widths FIGlet draws and the facts the filters ask for,
// each reading showing its progress on the keys row and answering Escape.
#include "fonts/font_facts.hpp"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "fonts/figlet_jobs.hpp"
#include "fonts/figlet_options.hpp"
#include "fonts/font_missing.hpp"
#include "os/background_run.hpp"
#include "os/child_start.hpp"
#include "pc/backend.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

ChooserMemory& chooserMemory() {
    static ChooserMemory kept;
    return kept;
}

// What was learnt of another catalogue (a test's, a fuzzer's) is dropped.
void rememberCatalogue(const AppState& s) {
    ChooserMemory& kept = chooserMemory();
    std::vector<std::string> paths;
    for (const FontEntry& e : s.fonts.entries)
        paths.push_back(e.fontPath);
    if (kept.catalogue == paths) return;
    kept.catalogue = std::move(paths);
    kept.widthsFor.clear();
    kept.fits.clear();
}

// The font FIGlet opens for the catalogue's path.
const std::optional<FontGlyphs>& glyphsOf(const AppState& s, int font, bool* tooLarge) {
    return cachedFontGlyphs(s, s.fonts.entries[static_cast<size_t>(font)].fontPath, tooLarge);
}

bool tooLargeToRead(const AppState& s, int font) {
    bool tooLarge = false;
    glyphsOf(s, font, &tooLarge);
    return tooLarge;
}

// The characters of the text (or the name) the font leaves out, as Alt+G's
// notice finds them; nothing when the font cannot be read or the custom
// parameters draw with other glyphs.
std::optional<std::string> missingOf(const AppState& s, int font) {
    if (parametersChangeGlyphs(s.customParameters)) return std::string();
    const auto& glyphs = glyphsOf(s, font);
    if (!glyphs) return std::nullopt;
    return missingInTypedText(*glyphs, noticeText(s, font), !s.utf8ControlFile.empty());
}

std::string widthsKey(const AppState& s) {
    std::string key = plainNumber(s.outputWidth) + '\n' + std::to_string(s.justification) + '\n' +
                      s.customParameters;
    for (const auto& line : s.textLines)
        key += '\n' + line;
    return key;
}

// UTF-8 text, cut at the row's end.
void printAt(int row, int col, int fg, const std::string& text) {
    pc::setColor(fg, 1);
    pc::blankCells(row, col, pc::kScreenCols - col + 1);
    pc::locate(row, col);
    pc::printTextIn(text, pc::kScreenCols - col + 1);
}

namespace {

// How often reading every font looks for Escape.
constexpr std::chrono::milliseconds kEscapeLook{20};

void checkProgress(int known, int count) {
    printAt(kChooserKeysRow, 1, 14,
            "Checking widths: " + std::to_string(known) + " of " + std::to_string(count));
    pc::setColor(0, 7);
    pc::showScreen();
}

} // namespace

// FIGlet draws the text with every font whose width is not known yet. False
// when Escape ended the check; what was learnt so far is kept.
bool checkWidths(const AppState& s) {
    ChooserMemory& kept = chooserMemory();
    if (kept.widthsFor != widthsKey(s)) {
        kept.widthsFor = widthsKey(s);
        kept.fits.clear();
    }
    std::deque<int> todo;
    for (int font = 0; font < fontCount(s.fonts); ++font)
        if (!kept.fits.count(s.fonts.entries[static_cast<size_t>(font)].fontPath))
            todo.push_back(font);
    if (todo.empty()) return true;
    const int count = fontCount(s.fonts);
    // Side by side, as the preview runs them.
    FigletJobs jobs = figletJobs(s);
    std::vector<SampleRequest> requests;
    std::vector<int> requestFont;
    for (int font : todo) {
        SampleRequest request = sampleRequest(s, font);
        // FIGlet would copy such a member whole into /tmp first.
        if (zippedFontPastBound(request.figlet.fontPath)) {
            kept.fits[request.figlet.fontPath] = false;
            continue;
        }
        requests.push_back(std::move(request));
        requestFont.push_back(font);
        os::RunDescription run = figletDescription(requests.back().figlet);
        run.outputLimit = kSampleOutputLimit;
        addJob(jobs, std::move(run), requests.size() - 1);
    }
    const int row = pc::cursorRow(), col = pc::cursorCol();
    const std::size_t mark = pc::keyMark();
    using clock = std::chrono::steady_clock;
    auto lastProgress = clock::time_point{};
    bool stopped = false;
    while (jobsLeft(jobs)) {
        startJobs(jobs);
        for (StartedJob* job = nextJob(jobs); job; job = nextJob(jobs)) {
            os::BackgroundRun& run = job->run;
            if (!run.done() && run.output.size() >= kSampleOutputLimit) os::stopRun(run);
            if (!run.done()) break;
            const SampleRequest& request = requests[job->tag];
            Sample sample;
            measureOutput(run.output, sample);
            sample.failed = run.result.outcome != os::ProgramRun::Exited || run.result.status != 0;
            const auto& glyphs = glyphsOf(s, requestFont[job->tag]);
            kept.fits[request.figlet.fontPath] =
                sampleFits(sample, glyphs ? glyphs->height : 0, request.textLines, s.outputWidth);
            dropNextJob(jobs);
        }
        if (pc::takeEscapeAfter(mark)) {
            stopped = true;
            break;
        }
        if (clock::now() - lastProgress >= std::chrono::milliseconds(100)) {
            checkProgress(static_cast<int>(kept.fits.size()), count);
            lastProgress = clock::now();
        }
        startJobs(jobs);
        waitForJobs(jobs, std::chrono::milliseconds(100));
    }
    abandonJobs(jobs);
    pc::setColor(0, 7);
    pc::locate(row, col);
    return !stopped;
}

// Every font read for what the filters ask. Nothing when Escape ended the
// reading: it is looked for between fonts, so it is answered at once however
// many there are; what was read so far is kept for the next time.
std::optional<FontFacts> gatherFacts(const AppState& s, bool withWidths) {
    FontFacts facts;
    const auto count = static_cast<size_t>(fontCount(s.fonts));
    facts.everyCharacter.assign(count, false);
    facts.fits.assign(count, false);
    facts.drawKey.assign(count, std::string());
    const ChooserMemory& kept = chooserMemory();
    const std::size_t mark = pc::keyMark();
    using clock = std::chrono::steady_clock;
    auto lastLook = clock::now();
    const int row = pc::cursorRow(), col = pc::cursorCol();
    auto lastProgress = lastLook;
    bool progressShown = false;
    for (int font = 0; font < fontCount(s.fonts); ++font) {
        if (clock::now() - lastLook >= kEscapeLook) {
            pc::takeInput(std::chrono::milliseconds(0));
            if (pc::takeEscapeAfter(mark)) {
                pc::setColor(0, 7);
                pc::locate(row, col);
                return std::nullopt;
            }
            lastLook = clock::now();
        }
        if (clock::now() - lastProgress >= std::chrono::milliseconds(100)) {
            printAt(kChooserKeysRow, 1, 14,
                    "Reading fonts: " + std::to_string(font) + " of " +
                        std::to_string(fontCount(s.fonts)));
            pc::setColor(0, 7);
            pc::locate(row, col);
            pc::showScreen();
            lastProgress = clock::now();
            progressShown = true;
        }
        const auto i = static_cast<size_t>(font);
        const auto missing = missingOf(s, font);
        facts.everyCharacter[i] = missing && missing->empty();
        if (const auto& glyphs = glyphsOf(s, font)) facts.drawKey[i] = glyphs->drawKey;
        if (withWidths && kept.widthsFor == widthsKey(s)) {
            auto found = kept.fits.find(s.fonts.entries[i].fontPath);
            facts.fits[i] = found != kept.fits.end() && found->second;
        }
    }
    if (progressShown) {
        pc::setColor(0, 7);
        pc::locate(row, col);
    }
    return facts;
}

} // namespace mql
