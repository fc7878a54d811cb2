/*
 * Handles the two colour commands: one asks for a colour recipe and keeps it in the AppState, the
 * other renders the current FIGURE.TXT with that recipe into a chosen format and writes it to a
 * file. Both prompt on rows 23 and 24 through the same helpers, which repeat the question until a
 * check accepts the answer or Escape is pressed. For an export, the typed word is looked up in a
 * table giving the output file, and the same word then selects the renderer and the colour depth.
 * Results and refusals go to statusMessage.
 */
#include "mainscreen/paint_commands.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "console/line_editor.hpp"
#include "console/prompt_field.hpp"
#include "figure/figure_out.hpp"
#include "os/files.hpp"
#include "os/paths.hpp"
#include "paint/colour_recipe.hpp"
#include "paint/figure_export.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

using namespace pc;
using namespace os;

// Blanks both rows before writing, so that no remains of an older message show beside the prompt.
void promptRows(const std::string& forms, const std::string& label) {
    setColor(15, 1);
    for (int row : {23, 24}) {
        locate(row, 1);
        print(std::string(79, ' '));
    }
    locate(23, 1);
    print(forms);
    locate(24, 1);
    print(label);
}

// Asks until the answer is accepted; false on Escape.
bool askUntil(const std::string& label, int width, std::string& typed,
              bool (*accepted)(const std::string&)) {
    for (;;) {
        setColor(15, 1);
        locate(24, 1);
        print(label);
        // The field starts one blank after the label: "Colour:" has 7 characters, so typing begins
        // in column 9.
        EditExit exit = editPrompt(static_cast<int>(label.size()) + 2, 24, width, typed);
        if (exit == EditExit::Escape) return false;
        if (exit == EditExit::Enter && accepted(typed)) return true;
        // Only a refused Enter beeps. Any other way out of the field just opens it again, with the
        // typed text kept.
        if (exit == EditExit::Enter) beep();
    }
}

// Strips spaces only, not tabs. For "  red " the first kept index is 2 and the last is 4, so 3
// characters remain; a blank text gives an empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The words of the text lines Alt+G renders, for a screen reader and a title.
std::string typedText(const AppState& s) {
    std::string text;
    for (const std::string& line : s.textLines) {
        const std::string t = trimmed(line);
        if (t.empty()) continue;
        // Blank lines leave no double space: "Hello", "" and " World " become "Hello World".
        text += (text.empty() ? "" : " ") + t;
    }
    return fileNameFromScreen(text);
}

struct ExportTarget {
    const char* format;
    const char* file;
    bool login; // read by a login terminal, 80 columns wide
};

// Format words must be lower case, as targetOf lowers what was typed, and must match the words
// tested in exported and depthOf. The four ansi words share one file and differ only in colour
// depth.
constexpr ExportTarget kTargets[] = {
    {"ansi", "FIGURE.ANS", false},    {"ansi16", "FIGURE.ANS", false},
    {"ansi256", "FIGURE.ANS", false}, {"ansi24", "FIGURE.ANS", false},
    {"html", "FIGURE.HTM", false},    {"svg", "FIGURE.SVG", false},
    {"irc", "FIGURE.IRC", false},     {"issue", "ISSUE.TXT", true},
    {"motd", "MOTD.TXT", true},       {"update-motd", "60-marqlab", true},
};

// Case and outer spaces do not matter, but the whole word must match: " SVG " finds svg, "sv"
// finds nothing. Blank input finds nothing either.
std::optional<ExportTarget> targetOf(const std::string& typed) {
    std::string word = trimmed(typed);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const ExportTarget& t : kTargets)
        if (word == t.format) return t;
    return std::nullopt;
}

// Words without a fixed depth, such as "ansi" and "motd", take it from the environment of this
// run.
paint::AnsiDepth depthOf(const std::string& format) {
    if (format == "ansi16") return paint::AnsiDepth::Colours16;
    if (format == "ansi256") return paint::AnsiDepth::Colours256;
    if (format == "ansi24") return paint::AnsiDepth::Colours24;
    // NO_COLOR is not asked: the user asked for colour by exporting it.
    return paint::ansiDepthFor(environment("COLORTERM"), environment("TERM"));
}

std::string exported(const ExportTarget& t, const std::string& figure,
                     const paint::ColourRecipe& recipe, const std::string& typed) {
    const std::string format = t.format;
    if (format == "html") return paint::htmlExport(figure, recipe, typed);
    if (format == "svg") return paint::svgExport(figure, recipe, typed);
    if (format == "irc") return paint::ircExport(figure, recipe);
    if (format == "issue") return paint::issueExport(figure, recipe);
    if (format == "update-motd") return paint::updateMotdExport(figure, recipe, depthOf("ansi"));
    // Reached by the four ansi words and by "motd", which is plain ANSI output under another file
    // name.
    return paint::ansiExport(figure, recipe, depthOf(format));
}

} // namespace

void SetColourRecipe(AppState& s) {
    promptRows("none  red  bright red  #rrggbb  rainbow  metal  #ff0000 #0000ff [h|v|d]  on <c>",
               "Colour:");
    // A copy is edited, so Escape leaves the stored recipe as it was.
    std::string typed = s.colourRecipe;
    if (!askUntil("Colour:", 60, typed,
                  [](const std::string& t) { return paint::parseColourRecipe(t).has_value(); })) {
        s.statusMessage = "Cancelled";
        return;
    }
    s.colourRecipe = trimmed(typed);
    s.statusMessage = "Colour: " + (s.colourRecipe.empty() ? std::string("none") : s.colourRecipe);
}

// FIGURE.TXT is read before the prompt, so without a FIGure the user is not asked for a format at
// all.
void ExportFigure(AppState& s) {
    std::optional<std::string> figure;
    if (auto path = findPath("FIGURE.TXT"); path && isRegularFile(*path))
        figure = readWholeFile(*path);
    if (!figure || figure->empty()) {
        s.statusMessage = "No FIGure to copy - press Alt+G first";
        return;
    }
    promptRows("Export: ansi  html  svg  irc  issue  motd  update-motd  (blank: none)", "Format:");
    std::string typed;
    // A blank answer is accepted too, as the way to export nothing; the field's 11 characters just
    // hold "update-motd".
    if (!askUntil("Format:", 11, typed, [](const std::string& t) {
            return trimmed(t).empty() || targetOf(t).has_value();
        })) {
        s.statusMessage = "Cancelled";
        return;
    }
    const auto target = targetOf(typed);
    if (!target) {
        s.statusMessage = "Nothing exported";
        return;
    }
    // Text that does not parse falls back to a default recipe instead of stopping the export.
    const auto recipe = paint::parseColourRecipe(s.colourRecipe).value_or(paint::ColourRecipe{});
    const std::string bytes = exported(*target, *figure, recipe, typedText(s));
    const std::string file = target->file;
    // Measured on the finished bytes, colour sequences included, and before writing, so a refusal
    // leaves an earlier MOTD.TXT untouched. Exactly kMotdLimit bytes still pass.
    if (std::string(target->format) == "motd" && bytes.size() > paint::kMotdLimit) {
        s.statusMessage = "Not saved: MOTD.TXT would be over 64 KiB, which pam_motd does not show";
        return;
    }
    if (!writeBeside(file, bytes)) {
        s.statusMessage = "Could not write " + file;
        return;
    }
    if (std::string(target->format) == "update-motd") {
        // run-parts runs only an executable script.
        std::error_code ec;
        // Mode 0755 replaces the old one: the owner may write, everyone may read and run. With ec
        // passed, a failure here does not throw.
        std::filesystem::permissions(pathForWriting(file), std::filesystem::perms(0755),
                                     std::filesystem::perm_options::replace, ec);
    }
    s.statusMessage = "Saved as " + file + " in current directory.";
    // The FIGure is measured rather than the exported bytes, whose colour codes take up no
    // columns. Exactly 80 columns brings no warning, and the file is saved either way.
    if (target->login && paint::figureColumns(*figure) > 80)
        s.statusMessage.second = "Wider than 80 columns: a login terminal may wrap it";
}

} // namespace mql
