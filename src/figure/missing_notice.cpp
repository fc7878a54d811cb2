#include "figure/missing_notice.hpp"

#include <optional>
#include <string_view>

#include "fonts/font_glyphs.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace mql {

namespace {

// FIGlet's options that take a value, from its option string.
bool takesValue(char option) {
    return std::string_view("ImwdfC").find(option) != std::string_view::npos;
}

// A control file or the German mapping (-C, -D, -E), another font or font
// directory (-f, -d), or information in place of a FIGure (-I).
bool changesGlyphs(char option) {
    return std::string_view("CDEfdI").find(option) != std::string_view::npos;
}

// The font FIGlet opens: the catalogue's path with the suffix FIGlet adds.
std::optional<FontGlyphs> currentFontGlyphs(const AppState& s) {
    const std::string path = currentFontPath(s);
    if (path.empty()) return std::nullopt;
    return openFontGlyphs(path);
}

bool noticeFits(const AppState& s) {
    return s.statusMessage.find('\r') == std::string::npos &&
           !parametersChangeGlyphs(s.customParameters);
}

void addNotice(AppState& s, const std::string& missing) {
    if (missing.empty()) return;
    // Row 24 holds the status line's first 79 columns.
    s.statusMessage += "\r" + ("Not in this font: " + missing).substr(0, 79);
}

} // namespace

// Options are read the way getopt reads them: clustered letters, a value in
// the rest of the word or in the next word, "--" ending them.
bool parametersChangeGlyphs(const std::string& customParameters) {
    const auto words = platform::splitWords(customParameters);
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

void addMissingNotice(AppState& s, const std::vector<std::string>& typedLines) {
    if (!noticeFits(s)) return;
    auto font = currentFontGlyphs(s);
    if (!font) return;
    std::string text;
    for (const auto& line : typedLines)
        text += line;
    addNotice(s, missingInTypedText(*font, text, !s.utf8ControlFile.empty()));
}

void addMissingNoticeForFile(AppState& s, const std::string& processFile) {
    if (!noticeFits(s)) return;
    auto font = currentFontGlyphs(s);
    if (!font) return;
    auto text = platform::readWholeFile(processFile);
    if (!text) return;
    addNotice(s, s.utf8ControlFile.empty() ? missingInLatin1Text(*font, *text)
                                           : missingInUtf8Text(*font, *text));
}

} // namespace mql
