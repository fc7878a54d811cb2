#include "fonts/figlet_options.hpp"

#include <string_view>

#include "os/child_start.hpp"
#include "os/program_lookup.hpp"
#include "pc/code_page.hpp"

namespace mql {

namespace {

std::string justificationOption(int justification) {
    switch (justification) {
    case 1: return "-r";
    case 2: return "-c";
    default: return {}; // FIGlet's own default alignment
    }
}

// FIGlet's options that take a value, from its option string.
bool takesValue(char option) {
    return std::string_view("ImwdfC").find(option) != std::string_view::npos;
}

// A control file or the German mapping (-C, -D, -E), another font or font
// directory (-f, -d), or information in place of a FIGure (-I).
bool changesGlyphs(char option) {
    return std::string_view("CDEfdI").find(option) != std::string_view::npos;
}

} // namespace

std::vector<std::string> figletRenderingOptions(const AppState& s, const std::string& fontPath) {
    const std::string justify = justificationOption(s.justification);
    std::vector<std::string> args;
    if (!s.utf8ControlFile.empty()) args.insert(args.end(), {"-C", s.utf8ControlFile});
    if (!justify.empty()) args.push_back(justify);
    args.insert(args.end(), {"-w", plainNumber(s.outputWidth), "-f", fontPath});
    // Without UTF-8 the parameters go as typed in the code page, as always.
    const std::string typed =
        s.utf8ControlFile.empty() ? pc::utf8ToCp437(s.customParameters) : s.customParameters;
    for (auto& word : os::splitWords(typed))
        args.push_back(word);
    return args;
}

FigletRun figletRun(const AppState& s, const std::string& fontPath,
                    const std::vector<std::string>& lines) {
    FigletRun run;
    run.fontPath = fontPath;
    for (const auto& line : lines)
        run.input += FigletText(s, line) + "\n";
    run.program = s.figletProgram;
    run.args = figletRenderingOptions(s, fontPath);
    return run;
}

os::RunDescription figletDescription(const FigletRun& run) {
    os::RunDescription d;
    d.program = run.program;
    d.args = run.args;
    d.input = run.input;
    d.ownGroup = true;
    d.fileSizeLimit = kFigletFileLimit;
    return d;
}

std::string figletFailureLine(const os::ProgramRun& run) {
    return run.pastFileLimit ? "figlet: font too large" : run.firstErrorLine;
}

std::string FigletText(const AppState& s, std::string_view utf8) {
    return s.utf8ControlFile.empty() ? pc::cp437ToLatin1(pc::utf8ToCp437(utf8)) : std::string(utf8);
}

// Options are read the way getopt reads them: clustered letters, a value in
// the rest of the word or in the next word, "--" ending them.
bool parametersChangeGlyphs(const std::string& customParameters) {
    const auto words = os::splitWords(customParameters);
    for (size_t w = 0; w < words.size(); ++w) {
        const std::string& word = words[w];
        // FIGlet renders words that are not options in place of its input.
        if (word == "--") return w + 1 < words.size();
        if (word.size() < 2 || word[0] != '-') return true;
        for (size_t i = 1; i < word.size(); ++i) {
            if (changesGlyphs(word[i])) return true;
            if (takesValue(word[i])) {
                if (i + 1 == word.size()) ++w;
                break;
            }
        }
    }
    return false;
}

} // namespace mql
