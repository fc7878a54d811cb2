/*
 * Writes a figure and its colour recipe as text for terminals, HTML, SVG, IRC, agetty and a login
 * script. The exports paint the rows with paintRows, then runsOf cuts each row into stretches of
 * one colour and runText fetches their bytes; the login script wraps the terminal export. What
 * counts as one colour is up to the target's key function: two colours with the same key share a
 * run, and an empty key means no colour.
 */
#include "paint/figure_export.hpp"

#include <array>
#include <vector>

#include "paint/figure_paint.hpp"
#include "pc/code_page.hpp"

namespace mql::paint {

namespace {

// A stretch of a row in one colour as the target writes it: glyphs
// [first, last), their columns, the target's key for each colour ("" none).
struct Run {
    size_t first = 0, last = 0;
    int column = 0, columns = 0;
    std::string fg, bg;
    bool blank = true;
};

using KeyOf = std::string (*)(const Colour&, bool background);

// A blank's foreground shows nowhere, so a blank goes on with the run before
// it as long as the background agrees: a colour changes only where it shows.
std::vector<Run> runsOf(const PaintedFigure& f, size_t row, KeyOf key) {
    std::vector<Run> runs;
    const auto& glyphs = f.glyphs[row];
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        CellPaint p;
        // A glyph of width 0 is not looked up in the cells; it joins the run before it, or opens
        // an uncoloured one at the start of a row.
        if (g.width > 0) p = f.cells[row][static_cast<size_t>(g.column)];
        const std::string bg = p.bg ? key(*p.bg, true) : "";
        const std::string fg = p.fg ? key(*p.fg, false) : "";
        // In " ##" with red marks the leading blank makes a run with no foreground and the marks a
        // second one. In "# #" the blank joins the red run and the next mark goes on with it, so
        // one run covers all three.
        const bool joins =
            !runs.empty() &&
            (g.width == 0 ||
             (g.blank ? runs.back().bg == bg : runs.back().fg == fg && runs.back().bg == bg));
        if (joins) {
            Run& r = runs.back();
            r.last = i + 1;
            r.columns = g.column + g.width - r.column;
            r.blank = r.blank && g.blank;
        } else {
            runs.push_back({i, i + 1, g.column, g.width, g.blank ? "" : fg, bg, g.blank});
        }
    }
    return runs;
}

std::string_view runText(const PaintedFigure& f, size_t row, const Run& r) {
    const auto& glyphs = f.glyphs[row];
    if (r.first >= r.last) return {};
    // Relies on the glyphs of a row lying one after another in its bytes. The view points into
    // f.rows, so f must outlive it.
    const size_t begin = glyphs[r.first].offset;
    const size_t end = glyphs[r.last - 1].offset + glyphs[r.last - 1].length;
    return std::string_view(f.rows[row]).substr(begin, end - begin);
}

// Each row as the file held it: a line feed after every row but an unended last one.
template <typename RowWriter>
std::string eachRow(std::string_view figure, const PaintedFigure& f, RowWriter write) {
    std::string out;
    for (size_t r = 0; r < f.rows.size(); ++r) {
        // The writer finishes its row before the feed is added, so a reset it writes at the end
        // comes ahead of the line break.
        write(out, r);
        if (r + 1 < f.rows.size() || (!figure.empty() && figure.back() == '\n')) out += '\n';
    }
    return out;
}

// --- SGR ---

std::string sgr16(int n, bool background) {
    // Bright red (9) as a foreground is 90 + 1 = 91; plain blue (4) as a background is 40 + 4 =
    // 44.
    const int base = background ? (n < 8 ? 40 : 100) : (n < 8 ? 30 : 90);
    return std::to_string(base + (n & 7));
}

std::string key16(const Colour& c, bool background) {
    return sgr16(named16(c), background);
}

std::string key256(const Colour& c, bool background) {
    if (c.named >= 0) return sgr16(c.named, background);
    return (background ? "48;5;" : "38;5;") + std::to_string(nearest256(c.rgb));
}

std::string key24(const Colour& c, bool background) {
    if (c.named >= 0) return sgr16(c.named, background);
    return (background ? "48;2;" : "38;2;") + std::to_string(c.rgb.r) + ";" +
           std::to_string(c.rgb.g) + ";" + std::to_string(c.rgb.b);
}

std::string keyHex(const Colour& c, bool) {
    return hexOf(c.named >= 0 ? namedRgb(c.named) : c.rgb);
}

// --- Markup ---

// Text for XML and HTML: the markup characters escaped, a byte that is no
// UTF-8 read as ISO 8859-1 (FIGlet's own input), controls XML forbids left out.
std::string markupText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        pc::Utf8Char u = pc::decodeUtf8(text.substr(i));
        if (u.status != pc::Utf8Char::Whole) {
            const auto byte = static_cast<unsigned char>(text[i]);
            // Code points 0x80 to 0xFF take two bytes: 0xE9 becomes 0xC3 0xA9. Only one input byte
            // is consumed, so decoding starts afresh at the next.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
            ++i;
            continue;
        }
        const char32_t cp = u.cp;
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // The break here leaves only the switch: the control is not written, but i still moves
            // past it below.
            if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE ||
                cp == 0xFFFF)
                break;
            out.append(text.substr(i, u.length));
        }
        i += u.length;
    }
    return out;
}

// --- mIRC and agetty ---

// mIRC's numbers for the 16 names, in ANSI order.
constexpr std::array<int, 16> kIrc = {1, 5, 3, 7, 2, 6, 10, 15, 14, 4, 9, 8, 12, 13, 11, 0};

std::string keyIrc(const Colour& c, bool) {
    // Two digits every time, so red is "05" and bright white "00".
    const int n = kIrc[static_cast<size_t>(named16(c))];
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// agetty's names; its bright white is bold grey.
constexpr std::array<const char*, 16> kAgetty = {
    "black",     "red",          "green",     "brown",         "blue",       "magenta",
    "cyan",      "gray",         "darkgray",  "lightred",      "lightgreen", "yellow",
    "lightblue", "lightmagenta", "lightcyan", "bold}\\e{gray",
};

std::string keyIssue(const Colour& c, bool background) {
    const int n = named16(c);
    // The background is an ordinary SGR sequence, with \e left for agetty to turn into the escape
    // character.
    if (background) return "\\e[" + sgr16(n, true) + "m";
    // Bright white's table entry closes one escape and opens the next, so the result is
    // \e{bold}\e{gray}.
    return std::string("\\e{") + kAgetty[static_cast<size_t>(n)] + "}";
}

} // namespace

// The first argument outranks the second and must match exactly, while the second need only
// contain its mark, as "xterm-256color" does.
AnsiDepth ansiDepthFor(std::string_view colorterm, std::string_view term) {
    if (colorterm == "truecolor" || colorterm == "24bit") return AnsiDepth::Colours24;
    if (term.find("256color") != std::string_view::npos) return AnsiDepth::Colours256;
    return AnsiDepth::Colours16;
}

int figureColumns(std::string_view figure) {
    int widest = 0;
    for (const std::string& row : figureRows(figure)) {
        const auto glyphs = splitRow(row);
        // The right edge of the last glyph is the row's width, counted in columns and not in
        // bytes.
        if (!glyphs.empty()) widest = std::max(widest, glyphs.back().column + glyphs.back().width);
    }
    return widest;
}

std::string ansiExport(std::string_view figure, const ColourRecipe& recipe, AnsiDepth depth) {
    const PaintedFigure f = paintRows(recipe, figureRows(figure));
    const KeyOf key = depth == AnsiDepth::Colours24    ? key24
                      : depth == AnsiDepth::Colours256 ? key256
                                                       : key16;
    return eachRow(figure, f, [&](std::string& out, size_t r) {
        std::string fg, bg;
        bool set = false;
        for (const Run& run : runsOf(f, r, key)) {
            std::string params;
            // Only what changed is written. Going from no colour to named red on blue gives
            // "31;44"; dropping the foreground after that gives "39", the terminal's default, and
            // the background stays.
            if (run.fg != fg) params = run.fg.empty() ? "39" : run.fg;
            if (run.bg != bg)
                params += (params.empty() ? "" : ";") + (run.bg.empty() ? "49" : run.bg);
            if (!params.empty()) {
                out += "\x1b[" + params + "m";
                set = true;
            }
            fg = run.fg;
            bg = run.bg;
            out += runText(f, r, run);
        }
        // `set` is asked rather than fg and bg, so a row that used colour is closed even if its
        // last run went back to the defaults.
        if (set) out += "\x1b[0m";
    });
}

std::string htmlExport(std::string_view figure, const ColourRecipe& recipe,
                       std::string_view typed) {
    const PaintedFigure f = paintRows(recipe, figureRows(figure));
    // The drawing is announced as one image with the typed text as its label. That text sits
    // inside an attribute, so it depends on markupText escaping quotes as well.
    std::string out =
        "<pre class=\"figure\" role=\"img\" aria-label=\"" + markupText(typed) + "\">";
    out += eachRow(figure, f, [&](std::string& o, size_t r) {
        for (const Run& run : runsOf(f, r, keyHex)) {
            const std::string text = markupText(runText(f, r, run));
            std::string style;
            if (!run.fg.empty()) style = "color:" + run.fg;
            if (!run.bg.empty())
                style += (style.empty() ? "" : ";") + ("background-color:" + run.bg);
            o += style.empty() ? text : "<span style=\"" + style + "\">" + text + "</span>";
        }
    });
    return out + "</pre>\n";
}

namespace {
// One character cell in SVG units. The baseline is measured down from the top of the row, so row 2
// (counted from 0) is written at y = 2 * 20 + 15 = 55.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kFontSize = 16;
constexpr int kBaseline = 15;

// The SVG background is one rectangle behind the whole picture, so it must not split runs: this
// key reports none for it.
std::string noBackground(const Colour& c, bool background) {
    return background ? "" : keyHex(c, false);
}
} // namespace

std::string svgExport(std::string_view figure, const ColourRecipe& recipe, std::string_view typed) {
    const PaintedFigure f = paintRows(recipe, figureRows(figure));
    const std::string w = std::to_string(f.columns * kCellWidth);
    const std::string h = std::to_string(static_cast<int>(f.rows.size()) * kCellHeight);
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                      h + "\" viewBox=\"0 0 " + w + " " + h + "\"";
    out += " font-family=\"ui-monospace, 'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', "
           "monospace\" font-size=\"" +
           std::to_string(kFontSize) + "\">\n";
    out += "<title>" + markupText(typed) + "</title>\n";
    if (recipe.background)
        out += "<rect width=\"100%\" height=\"100%\" fill=\"" + keyHex(*recipe.background, true) +
               "\"/>\n";
    for (size_t r = 0; r < f.rows.size(); ++r) {
        out += "<text xml:space=\"preserve\" y=\"" +
               std::to_string(static_cast<int>(r) * kCellHeight + kBaseline) + "\">";
        const auto& glyphs = f.glyphs[r];
        for (Run run : runsOf(f, r, noBackground)) {
            // Blanks at either end are left to the viewBox: x places every run.
            while (run.first < run.last && glyphs[run.first].blank)
                ++run.first;
            while (run.last > run.first && glyphs[run.last - 1].blank)
                --run.last;
            if (run.first == run.last) continue;
            const int column = glyphs[run.first].column;
            // Measured after the trimming: glyphs over columns 3 to 7 give x = 30 and textLength =
            // 50, which holds the run to the grid whatever width the font has.
            const int columns = glyphs[run.last - 1].column + glyphs[run.last - 1].width - column;
            out += "<tspan x=\"" + std::to_string(column * kCellWidth) + "\" textLength=\"" +
                   std::to_string(columns * kCellWidth) + "\" lengthAdjust=\"spacing\"";
            if (!run.fg.empty()) out += " fill=\"" + run.fg + "\"";
            out += ">" + markupText(runText(f, r, run)) + "</tspan>";
        }
        out += "</text>\n";
    }
    return out + "</svg>\n";
}

std::string ircExport(std::string_view figure, const ColourRecipe& recipe) {
    const PaintedFigure f = paintRows(recipe, figureRows(figure));
    return eachRow(figure, f, [&](std::string& out, size_t r) {
        std::string fg, bg;
        for (const Run& run : runsOf(f, r, keyIrc)) {
            const std::string_view text = runText(f, r, run);
            if (run.fg == fg && run.bg == bg) {
                out += text;
                continue;
            }
            // ^O drops both colours: the only way back to none.
            if ((fg.size() && run.fg.empty()) || (bg.size() && run.bg.empty())) {
                // Both are forgotten here because the client drops both. If only the foreground
                // went away, the background is written again below, after a "99".
                out += '\x0f';
                fg.clear();
                bg.clear();
            }
            if (run.fg != fg || run.bg != bg) {
                // 99 is the client's own colour, for a background alone.
                out += '\x03' + (run.fg.empty() ? std::string("99") : run.fg);
                // A code with a foreground alone leaves the client's background as it was, so the
                // background is added only when it differs.
                if (run.bg != bg) out += "," + run.bg;
                // A digit or a comma after a code would be read as part of it.
                if (!text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == ','))
                    out += "\x02\x02";
            }
            fg = run.fg;
            bg = run.bg;
            out += text;
        }
        // Written even on a row without colours; the next row counts on starting from none.
        out += '\x0f';
    });
}

std::string issueExport(std::string_view figure, const ColourRecipe& recipe) {
    const PaintedFigure f = paintRows(recipe, figureRows(figure));
    return eachRow(figure, f, [&](std::string& out, size_t r) {
        std::string fg, bg;
        for (const Run& run : runsOf(f, r, keyIssue)) {
            // A change in either colour rewrites both, since the reset clears both: from red on
            // blue to green on blue gives \e{reset}, \e[44m and \e{green}.
            if (run.fg != fg || run.bg != bg) {
                // agetty's light colours are bold: only a reset takes that back.
                if (!fg.empty() || !bg.empty()) out += "\\e{reset}";
                out += run.bg + run.fg;
                fg = run.fg;
                bg = run.bg;
            }
            // Every backslash would start one of agetty's escapes.
            for (char c : runText(f, r, run)) {
                // Bytes can be tested one by one, since no byte of a longer UTF-8 sequence equals
                // a backslash or an escape.
                if (c == '\\')
                    out += "\\\\";
                else if (c != '\x1b')
                    out += c;
            }
        }
        if (!fg.empty() || !bg.empty()) out += "\\e{reset}";
    });
}

std::string updateMotdExport(std::string_view figure, const ColourRecipe& recipe, AnsiDepth depth) {
    std::string text = ansiExport(figure, recipe, depth);
    // The shell knows the delimiter only on a line of its own, so the text before it must end with
    // a line feed.
    if (text.empty() || text.back() != '\n') text += '\n';
    // The quoted delimiter keeps the shell from reading anything in the text;
    // it only has to differ from every line of it.
    std::string end = "MARQLAB_FIGURE";
    // The feed put in front lets the first line match too. Each round makes the word one
    // underscore longer, so the search ends once no line equals it.
    while (("\n" + text).find("\n" + end + "\n") != std::string::npos)
        end += "_";
    return "#!/bin/sh\n# The FIGure Marqueelab made, as a login message.\ncat <<'" + end + "'\n" +
           text + end + "\n";
}

} // namespace mql::paint
