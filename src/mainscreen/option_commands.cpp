#include "mainscreen/option_commands.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "console/line_editor.hpp"
#include "console/mouse_driver.hpp"
#include "console/prompt_field.hpp"
#include "figure/figure_comment.hpp"
#include "figure/figure_out.hpp"
#include "mainscreen/main_screen.hpp"
#include "os/files.hpp"
#include "os/paths.hpp"
#include "pc/clipboard.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "shell/command_line.hpp"
#include "shell/text_editor.hpp"

namespace mql {

namespace {

using namespace pc;
using namespace os;

void statusLine(const std::string& label) {
    setColor(15, 1);
    locate(24, 1);
    print(std::string(79, ' '));
    locate(24, 1);
    print(label);
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// BASIC's VAL: the number at the start of the text, leading blanks ignored,
// 0 when there is none. Hexadecimal, "inf" and "nan" are not numbers here.
double leadingNumber(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    std::string num;
    if (text[i] == '+' || text[i] == '-') num += text[i++];
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) {
        num += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        num += text[i++];
        while (i < text.size() && isDigit(text[i])) {
            num += text[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    if (i < text.size() && std::strchr("eEdD", text[i])) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                exponent += text[j++];
            num += exponent;
        }
    }
    return std::strtod(num.c_str(), nullptr);
}

// The program's own files are never a save-as target, by any name or path.
bool isProgramFile(const AppState& s, const std::string& name) {
    std::string path = toPosixSeparators(name);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* own : {"MARQLAB.TXT", "MARQLAB.INI"})
        if (wildcardMatch(own, base) && sameFile(pathForReading(dir), s.startDirectory))
            return true;
    // The files in use, wherever they were found and however they are named.
    for (const std::string& own : {s.configFile, s.documentationFile})
        if (!own.empty() && sameFile(pathForReading(name), pathForReading(own))) return true;
    return false;
}

// The copy is judged by its result: the target must now hold what FIGURE.TXT holds.
bool copyFigureTo(const AppState& s, const std::string& name) {
    auto figure = findPath("FIGURE.TXT");
    if (!figure || !isRegularFile(*figure)) return false;
    if (isProgramFile(s, name)) return false;
    auto wanted = readWholeFile(*figure);
    if (!wanted) return false;
    try {
        if (RunCommand(copyCommand(*figure, name)).status != 0) return false;
    } catch (const std::exception&) {
        return false;
    }
    // NUL takes the copy and keeps nothing, as on DOS.
    if (isNulDevice(name)) return true;
    std::string target = name;
    if (isDirectory(target)) {
        auto slash = figure->find_last_of('/');
        target += "/" + (slash == std::string::npos ? *figure : figure->substr(slash + 1));
    }
    auto copied = readWholeFile(target);
    return copied && *copied == *wanted;
}

// Asked before a save-as writes over a file of the user's: true when the copy
// may go ahead. Nothing is asked where nothing would be lost or where the
// copy is refused anyway (no FIGure, the program's own files, FIGURE.TXT
// itself, NUL).
bool replaceAgreed(const AppState& s, const std::string& name) {
    auto figure = findPath("FIGURE.TXT");
    if (!figure || !isRegularFile(*figure) || isNulDevice(name) || isProgramFile(s, name))
        return true;
    std::string target = name;
    std::string shown = s.saveAsName;
    // A directory takes the copy under FIGURE.TXT's own name.
    if (isDirectory(target)) {
        const auto slash = figure->find_last_of('/');
        const std::string base = slash == std::string::npos ? *figure : figure->substr(slash + 1);
        target = pathForReading(target) + "/" + base;
        shown += "/" + base;
    }
    auto existing = findPath(target);
    // Only a file is replaced: the copy refuses anything else.
    if (!existing || !isRegularFile(*existing) || sameFile(*existing, *figure)) return true;
    statusLine("");
    locate(24, 1);
    printTextIn(shown + " exists. Replace it? (y/n)", 79);
    for (;;) {
        const int key = waitKey();
        if (key == 'y' || key == 'Y') return true;
        if (key == 'n' || key == 'N' || key == keys::Escape) return false;
        beep();
    }
}

} // namespace

void EnterText(AppState& s) {
    statusLine("Type text and press ENTER. Press F5 to paste in previous text.");
    drawTextArea(s);
    std::string first15;
    const auto top = splitCharacters(s.textLines[0]);
    for (size_t i = 0; i < top.size() && i < 15; ++i)
        first15 += top[i];
    setF5Text(first15);
    const auto before = s.textLines;
    size_t current = 0;
    // A line break in a paste goes on at the start of the next line; past
    // line 4 the rest of the paste is dropped, with its one bell.
    keepPastedLineBreaks(true);
    PasteCarry carry;
    for (;;) {
        setColor(0, 7);
        EditExit exit =
            editLine(1, 4 + static_cast<int>(current), s.textLines[current], 79, &carry);
        if (exit == EditExit::Escape) {
            s.textLines = before;
            break;
        }
        if (exit == EditExit::Up && current > 0) --current;
        if (exit == EditExit::Down && current < 3) ++current;
        if (exit == EditExit::LineBreak) {
            if (current < 3) {
                ++current;
            } else {
                if (!carry.belled) beep();
                dropPastedKeys();
                carry = PasteCarry{};
            }
        }
        if (exit == EditExit::Enter) break;
    }
    keepPastedLineBreaks(false);
    setColor(15, 1);
}

void NextJustification(AppState& s) {
    s.justification = s.justification + 1;
    if (s.justification == 3) s.justification = 0;
}

void SetOutputWidth(AppState& s) {
    setColor(15, 1);
    locate(25, 1);
    print("Output Width (80 is default):");
    std::string entry = plainNumber(s.outputWidth);
    editPrompt(30, 25, 3, entry);
    s.outputWidth = leadingNumber(entry);
    if (s.outputWidth > 1 && s.outputWidth < 5) s.outputWidth = 80;
}

void SetCustomParameters(AppState& s) {
    setColor(15, 1);
    locate(23, 1);
    print("Note that these are not checked for validity");
    statusLine("Additional command line parameters: ");
    editPrompt(37, 24, 40, s.customParameters);
    s.statusMessage = s.customParameters.empty() ? "Custom Parameters Disabled"
                                                 : "Custom Parameters: " + s.customParameters;
}

void SaveFigureAs(AppState& s) {
    for (;;) {
        setColor(15, 1);
        locate(23, 1);
        print("Save current FIGure to file");
        statusLine("File Name:");
        EditExit exit = editPrompt(11, 24, 50, s.saveAsName);
        if (exit == EditExit::Escape) {
            s.statusMessage = "Cancelled";
            return;
        }
        if (exit == EditExit::Enter && !s.saveAsName.empty()) break;
    }
    // Typed in code page 437; the name on disk is in the locale's encoding.
    const std::string& name = s.saveAsName;
    if (!replaceAgreed(s, name)) {
        s.statusMessage = "Not saved";
        return;
    }
    const bool saved = copyFigureTo(s, name);
    s.statusMessage = (saved ? "Saved to " : "Could not save to ") + s.saveAsName;
}

void CopyFigure(AppState& s) {
    std::optional<std::string> figure;
    if (auto path = findPath("FIGURE.TXT"); path && isRegularFile(*path))
        figure = readFileStart(*path, kClipboardLimit + 1);
    // An empty FIGURE.TXT is what FIGlet leaves when it could not render.
    if (!figure || figure->empty()) {
        s.statusMessage = "No FIGure to copy - press Alt+G first";
        return;
    }
    if (figure->size() > kClipboardLimit) {
        s.statusMessage = "FIGure too large for the clipboard";
        return;
    }
    copyToClipboard(*figure);
    const auto lines = std::count(figure->begin(), figure->end(), '\n') + (figure->back() != '\n');
    s.statusMessage = "FIGure sent to the clipboard (" + std::to_string(lines) + " lines)";
}

void CommentFigure(AppState& s) {
    std::optional<std::string> figure;
    if (auto path = findPath("FIGURE.TXT"); path && isRegularFile(*path))
        figure = readWholeFile(*path);
    // Blank rows alone would make an empty comment: nothing to paste either.
    if (!figure || commentedFigure(*figure, "").text.empty()) {
        s.statusMessage = "No FIGure to copy - press Alt+G first";
        return;
    }
    setColor(15, 1);
    locate(23, 1);
    print(std::string(79, ' '));
    locate(23, 1);
    print("Comment style: //  #  ;  --  REM  /*  <!--  (blank: none)");
    std::string typed = s.commentStyle;
    std::optional<std::string> style;
    for (;;) {
        statusLine("Style:");
        EditExit exit = editPrompt(7, 24, 4, typed);
        if (exit == EditExit::Escape) {
            s.statusMessage = "Cancelled";
            return;
        }
        if (exit != EditExit::Enter) continue;
        style = commentStyle(typed);
        if (style) break;
        beep();
    }
    s.commentStyle = *style;
    const auto [comment, guard] = commentedFigure(*figure, *style);
    // A refused FIGure leaves COMMENT.TXT and the clipboard as they were.
    if (comment.empty()) {
        s.statusMessage = {"Nothing written to COMMENT.TXT", guard};
        return;
    }
    const std::string lines =
        " (" + std::to_string(std::count(comment.begin(), comment.end(), '\n')) + " lines)";
    if (!writeBeside("COMMENT.TXT", comment)) {
        s.statusMessage = "Could not write COMMENT.TXT";
        return;
    }
    // The second row names the guard; the clipboard's limit takes it before.
    std::string second = guard;
    if (s.noClipboard) {
        s.statusMessage = "FIGure as a comment in COMMENT.TXT" + lines;
    } else if (comment.size() > kClipboardLimit) {
        s.statusMessage = "FIGure as a comment in COMMENT.TXT" + lines;
        second = "FIGure too large for the clipboard";
    } else {
        copyToClipboard(comment);
        s.statusMessage = "FIGure as a comment in COMMENT.TXT and on the clipboard" + lines;
    }
    s.statusMessage.second = second;
}

void OpenTextEditor(AppState& s) {
    if (s.mousePresent) hidePointer();
    RunTextEditor(s, "");
}

} // namespace mql
