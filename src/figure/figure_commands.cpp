#include "figure/figure_commands.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "console/prompt_field.hpp"
#include "figure/figlet_run.hpp"
#include "figure/missing_notice.hpp"
#include "figure/preview_jobs.hpp"
#include "fonts/figlet_options.hpp"
#include "os/child_start.hpp"
#include "os/files.hpp"
#include "os/foreground_run.hpp"
#include "os/paths.hpp"
#include "os/run_files.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/command_line.hpp"
#include "shell/workspace.hpp"
#include "viewers/page_viewer.hpp"

namespace mql {

namespace {

enum class FigletResult { Rendered, Failed, NotStarted };

struct WriteFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Text for FIGlet: ISO 8859-1 (or UTF-8 with utf8.flc), LF line ends. A
// scratch file of the workspace is made new rather than written through
// whatever stands at its name.
void writeTextFile(const AppState& s, const std::string& path,
                   const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines)
        bytes += FigletText(s, line) + "\n";
    std::string target = os::pathForWriting(path);
    if (!os::writeWholeFile(target, bytes)) throw WriteFailed("Could not write " + target);
}

// FIGlet run and waited for. Its own complaints (a non-zero exit) are told
// apart from not getting it started at all.
FigletResult runReported(const os::RunDescription& run, std::string& errorLine) {
    const os::ProgramRun ran = os::runProgram(run).run;
    errorLine = figletFailureLine(ran);
    if (ran.outcome == os::ProgramRun::StartFailed)
        errorLine = "cannot start " + run.program +
                    (ran.firstErrorLine.empty() ? "" : ": " + ran.firstErrorLine);
    if (ran.outcome != os::ProgramRun::Exited) return FigletResult::NotStarted;
    return ran.status != 0 ? FigletResult::Failed : FigletResult::Rendered;
}

// FIGlet writes into a new file beside the target, which is replaced only by
// output written whole: a failed run, or one cut short by a full disk, keeps
// the previous file. Anything but a regular file at the target is refused.
FigletResult renderInto(os::RunDescription run, const std::string& target, std::string& errorLine) {
    const std::string cannotWrite = "Could not write " + target;
    std::optional<std::string> temp;
    if (!os::findPath(target) || os::isRegularFile(target)) temp = os::createFileBeside(target);
    if (!temp) {
        errorLine = cannotWrite;
        return FigletResult::Failed;
    }
    run.redirect.out = *temp;
    FigletResult result = runReported(run, errorLine);
    if (result != FigletResult::Rendered) {
        os::removeFile(*temp);
        return result;
    }
    if (!os::replaceWithFile(*temp, target)) {
        errorLine = cannotWrite;
        return FigletResult::Failed;
    }
    return result;
}

// The run of the current font reading the process file, held open.
os::RunDescription processFileRun(const FigletRun& figlet, const std::string& procFile,
                                  int handle) {
    os::RunDescription run = figletDescription(figlet);
    run.input.reset();
    run.redirect.in = procFile;
    run.redirect.inHandle = handle;
    return run;
}

// The report path: the command is abandoned and its working files stay.
void reportFigureFailure(AppState& s, const std::string& errorLine) {
    s.statusMessage = {"Could not process FIGure - an error occured", errorLine};
}

void printSettings(const AppState& s) {
    pc::printLine("Justify: " + signedForm(s.justification));
    pc::printLine("Width:   " + signedForm(s.outputWidth));
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// FIGlet's input, held open from just after it was written until FIGlet has
// read it: nothing done to the name in between changes what FIGlet reads.
struct HeldInput {
    int handle = -1;
    explicit HeldInput(const std::string& path) : handle(os::openForReading(path)) {}
    ~HeldInput() { os::closeFile(handle); }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
};

bool canRead(const std::string& name) {
    std::string path = os::pathForReading(name);
    if (!os::isRegularFile(path)) return false;
    std::ifstream f(path, std::ios::binary);
    return static_cast<bool>(f);
}

void printTextLine(const std::string& utf8) {
    pc::printText(utf8);
    pc::printLine();
}

} // namespace

void ProcessFigure(AppState& s) {
    int last = -1;
    for (int i = 3; i >= 0; --i)
        if (!s.textLines[static_cast<size_t>(i)].empty()) {
            last = i;
            break;
        }
    if (last < 0) {
        pc::beep();
        s.statusMessage = {"No text entered!",
                           "Press Alt+T to enter some text on at least one line."};
        return;
    }
    pc::setColor(7, 0);
    pc::clearScreen();
    pc::printLine("Generating Process File...");

    // A directory of that name that is not ours is never written into; a
    // lost one may be replaced, so the name is taken after.
    if (!EnsureWorkspace(s)) {
        reportFigureFailure(s, "Could not write " + s.workspaceDir + "mqlproc.txt");
        return;
    }
    const std::string procFile = s.workspaceDir + "mqlproc.txt";
    // Gaps between lines of text are kept; lines after the last one are not written.
    const std::vector<std::string> lines(s.textLines.begin(), s.textLines.begin() + last + 1);
    const FigletRun figlet = figletRun(s, currentFontPath(s), lines);
    // Made new rather than written through whatever stands at its name; a
    // directory there is left, and reported below as an input not to be had.
    os::removeFile(procFile);
    const std::string procTarget = os::pathForWriting(procFile);
    if (!os::isDirectory(procTarget) && !os::createNewFile(procTarget, figlet.input))
        throw WriteFailed("Could not write " + procTarget);
    HeldInput input(procFile);
    if (input.handle < 0) {
        reportFigureFailure(s, "Could not read " + procFile);
        return;
    }

    pc::printLine("Processing FIGure...");
    const std::vector<std::string> top = pc::splitCharacters(s.textLines[0]);
    bool more = top.size() > 60;
    for (int i = 1; i < 4; ++i)
        more = more || !s.textLines[static_cast<size_t>(i)].empty();
    std::string shown;
    for (size_t i = 0; i < top.size() && i < 60; ++i)
        shown += top[i];
    printTextLine("Text:    " + shown + (more ? "..." : ""));
    printSettings(s);
    printTextLine("Font:    " + currentFontName(s));
    pc::pauseOneSecond();

    std::string errorLine;
    FigletResult result =
        renderInto(processFileRun(figlet, procFile, input.handle), "FIGURE.TXT", errorLine);
    s.figureChanged = true;
    if (result != FigletResult::Rendered) {
        reportFigureFailure(s, errorLine);
        return;
    }
    if (!s.scrollView) ScreenReadBack(s, "FIGURE.TXT", true);
    pc::clearScreen();
    pc::setPalette(7, 7);
    appendStatus(s.statusMessage, "FIGure saved as FIGURE.TXT in current directory.");
    addMissingNotice(s, lines);
    os::removeFile(procFile);
}

void FigureFromFile(AppState& s) {
    if (s.mousePresent) hidePointer();
    pc::setColor(7, 1);
    pc::clearScreen();
    pc::setColor(15, 1);
    pc::locate(1, 1);
    pc::print("Enter File Name of Text File: ");
    editPrompt(pc::cursorCol(), pc::cursorRow(), 45, s.textFileName);
    s.statusMessage.clear();
    if (s.textFileName.empty()) return;

    pc::setColor(7, 0);
    pc::clearScreen();
    s.figureChanged = true;
    pc::printLine("Reading File...");
    // Typed in UTF-8, as names on disk are.
    const std::string& fileName = s.textFileName;
    if (!canRead(fileName)) {
        s.statusMessage = "Could not read " + s.textFileName;
        return;
    }
    // The copy goes into the workspace, never over a file of the user's.
    if (!EnsureWorkspace(s)) {
        reportFigureFailure(s, "Could not write " + s.workspaceDir + "mqlproc.txt");
        return;
    }
    const std::string procFile = s.workspaceDir + "mqlproc.txt";
    os::removeFile(procFile);
    RunCommand(copyCommand(fileName, procFile, true));
    // FIGlet given utf8.flc reads UTF-8: an ISO 8859-1 file is turned into it.
    if (!s.utf8ControlFile.empty())
        if (auto copied = os::readWholeFile(procFile);
            copied && !os::replaceFile(procFile, Utf8FileText(*copied)))
            throw WriteFailed("Could not write " + procFile);
    HeldInput input(procFile);
    if (input.handle < 0) {
        reportFigureFailure(s, "Could not read " + procFile);
        return;
    }
    pc::printLine("Processing FIGure...");
    printTextLine("Using text from " + s.textFileName);
    printSettings(s);
    printTextLine("Font:    " + currentFontName(s));
    pc::pauseOneSecond();

    std::string errorLine;
    const FigletRun figlet = figletRun(s, currentFontPath(s), {});
    if (renderInto(processFileRun(figlet, procFile, input.handle), "FILEFIG.TXT", errorLine) !=
        FigletResult::Rendered) {
        reportFigureFailure(s, errorLine);
        return;
    }
    // Shown while it is read back: the user sees the FIGure of the file.
    ScreenReadBack(s, "FILEFIG.TXT", false);
    pc::clearScreen();
    pc::setPalette(7, 7);
    appendStatus(s.statusMessage, "FIGure saved as FILEFIG.TXT in current directory.");
    addMissingNoticeForFile(s, procFile);
    os::removeFile(procFile);
    if (s.autoFileView) viewFile(s, "FILEFIG.TXT");
}

namespace {

// On the row below the settings; FIGlet's own complaints go below it.
void previewProgress(int font, int count) {
    const int row = pc::cursorRow(), col = pc::cursorCol();
    pc::blankCells(5, 1, pc::kScreenCols);
    pc::locate(5, 1);
    pc::print("Font " + std::to_string(font) + " of " + std::to_string(count));
    pc::locate(row, col);
    pc::showScreen();
}

// The status line after a preview written whole.
void previewSaved(AppState& s, int failed) {
    const std::string saved = "Preview file saved as PREV.TXT in current directory.";
    const std::string failures = failed == 0
                                     ? std::string()
                                     : std::to_string(failed) + (failed == 1 ? " font" : " fonts") +
                                           " could not be rendered";
    if (s.statusMessage.empty()) {
        s.statusMessage = {saved, failures};
    } else {
        // The status line has two rows: the viewer's message keeps the first.
        s.statusMessage.second = saved;
        if (!failures.empty()) s.statusMessage.second += " " + std::to_string(failed) + " failed.";
    }
}

} // namespace

void PreviewAllFonts(AppState& s) {
    const std::string& top = s.textLines[0];
    if (isBlank(top)) {
        pc::beep();
        s.statusMessage = {"No text entered on the top line!", "Press ALT+T to enter text."};
        return;
    }
    if (s.mousePresent) hidePointer();
    pc::setColor(7, 0);
    pc::clearScreen();
    if (top.size() > 70) {
        s.statusMessage = "Text too long for a preview file";
        return;
    }
    pc::locate(1, 1);
    pc::printLine("Creating preview file of...");
    pc::printLine(top);
    printSettings(s);

    // Empty lines are left out here: the gaps close up.
    std::vector<std::string> text;
    for (const auto& line : s.textLines)
        if (!line.empty()) text.push_back(line);
    EnsureWorkspace(s);
    writeTextFile(s, s.workspaceDir + "mqlproc.txt", text);
    HeldInput input(s.workspaceDir + "mqlproc.txt");
    if (input.handle < 0) throw WriteFailed("Could not read " + s.workspaceDir + "mqlproc.txt");
    writeTextFile(s, "PREV.TXT",
                  {"                        Marqueelab v" + s.versionText + " By Brackenmoorly",
                   "                                  Preview File",
                   "                               ------------------", " "});
    // Held open: one open for the whole file, not two per font.
    const int prev = os::openForWriting("PREV.TXT", true);
    if (prev < 0) throw WriteFailed("Could not write PREV.TXT");

    auto append = [&](const std::string& bytes) {
        if (!os::appendTo(prev, bytes)) throw WriteFailed("Could not write PREV.TXT");
    };
    // Each font's FIGure is kept apart until its turn; the blocks go into
    // PREV.TXT in catalogue order.
    PreviewJobs jobs = previewJobs(s, s.workspaceDir + "mqlproc.txt", input.handle);
    // Runs still going are ended; what PREV.TXT holds so far stays.
    auto abandon = [&] {
        abandonJobs(jobs.jobs);
        os::closeFile(prev);
    };
    const int count = jobs.count;
    const std::size_t mark = pc::keyMark();
    using clock = std::chrono::steady_clock;
    auto lastProgress = clock::now();
    int written = 0, failed = 0;
    pc::locate(6, 1);
    previewProgress(1, count);
    try {
        while (written < count) {
            for (const PreviewPiece& piece : collectPreviewPieces(jobs, s)) {
                pc::teletype(piece.errors);
                append(piece.bytes);
                if (!piece.fontDone) continue;
                // One broken font must not cost the others; no FIGlet at all ends it.
                if (piece.result.outcome != os::ProgramRun::Exited) {
                    abandon();
                    reportFigureFailure(s, piece.result.firstErrorLine);
                    return;
                }
                if (piece.result.status != 0) ++failed;
                ++written;
            }
            startJobs(jobs.jobs);
            if (written == count) break;
            if (pc::takeEscapeAfter(mark)) {
                abandon();
                s.statusMessage = "Preview stopped: " + std::to_string(written) + " of " +
                                  std::to_string(count) + " fonts written to PREV.TXT";
                return;
            }
            if (clock::now() - lastProgress >= std::chrono::milliseconds(250)) {
                previewProgress(written + 1, count);
                lastProgress = clock::now();
            }
            waitForJobs(jobs.jobs, std::chrono::milliseconds(250));
        }
    } catch (...) {
        abandon();
        throw;
    }
    if (!os::closeFile(prev)) throw WriteFailed("Could not write PREV.TXT");
    previewProgress(count, count);
    if (s.autoPrevView) viewFile(s, "PREV.TXT");

    previewSaved(s, failed);
}

void reportingWriteFailures(AppState& s, void (*command)(AppState&)) {
    try {
        command(s);
    } catch (const WriteFailed& failure) {
        reportFigureFailure(s, failure.what());
    }
}

} // namespace mql
