#include "figure/missing_notice.hpp"

#include <optional>
#include <string_view>

#include "fonts/font_glyphs.hpp"
#include "fonts/font_missing.hpp"
#include "os/files.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

// The font FIGlet opens: the catalogue's path with the suffix FIGlet adds.
// A font too large to read says so in place of the notice.
std::optional<FontGlyphs> currentFontGlyphs(AppState& s) {
    const std::string path = currentFontPath(s);
    if (path.empty()) return std::nullopt;
    bool tooLarge = false;
    const auto& glyphs = cachedFontGlyphs(s, path, &tooLarge);
    if (tooLarge) s.statusMessage.second = "This font is too large to read";
    return glyphs;
}

bool noticeFits(const AppState& s) {
    return !s.statusMessage.twoRows() && !parametersChangeGlyphs(s.customParameters);
}

void addNotice(AppState& s, const std::string& missing) {
    if (missing.empty()) return;
    // Row 24 holds the status line's first 79 columns.
    s.statusMessage.second = pc::columnSlice("Not in this font: " + missing, 1, 79);
}

} // namespace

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
    auto text = os::readWholeFile(processFile);
    if (!text) return;
    addNotice(s, s.utf8ControlFile.empty() ? missingInLatin1Text(*font, *text)
                                           : missingInUtf8Text(*font, *text));
}

} // namespace mql
