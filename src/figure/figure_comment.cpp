#include "figure/figure_comment.hpp"

#include <algorithm>
#include <array>

namespace mql {

namespace {

constexpr std::array<std::string_view, 7> kStyles = {"//", "#", ";", "--", "REM", "/*", "<!--"};

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// A CR stays from a file written with CR LF; FIGlet pads rows with blanks.
bool isTrailingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool anyRowHolds(const std::vector<std::string_view>& rows, std::string_view mark) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](std::string_view row) { return row.find(mark) != row.npos; });
}

// The mark that carries a line comment onto the next line: batch's caret for
// REM, a backslash for the rest (C's ??/ is one too where trigraphs are live).
bool endsInContinuation(std::string_view row, bool batch) {
    if (batch) return row.ends_with('^');
    return row.ends_with('\\') || row.ends_with("?\?/");
}

} // namespace

std::vector<std::string_view> trimmedRows(std::string_view figure) {
    std::vector<std::string_view> rows;
    while (!figure.empty()) {
        size_t end = figure.find('\n');
        std::string_view row = figure.substr(0, end);
        figure = end == std::string_view::npos ? std::string_view() : figure.substr(end + 1);
        while (!row.empty() && isTrailingBlank(row.back()))
            row.remove_suffix(1);
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    size_t first = 0;
    while (first < rows.size() && rows[first].empty())
        ++first;
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(first));
    return rows;
}

std::optional<std::string> commentStyle(std::string_view typed) {
    const size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    for (std::string_view style : kStyles)
        if (sameLetters(typed, style)) return std::string(typed);
    return std::nullopt;
}

FigureComment commentedFigure(std::string_view figure, std::string_view style) {
    const auto rows = trimmedRows(figure);
    if (rows.empty()) return {};
    FigureComment result;
    // Block comments open and close on rows of their own; the rest mark every row.
    std::string_view opening, prefix = style, closing;
    if (style == "/*") {
        if (anyRowHolds(rows, "*/")) return {{}, "The FIGure holds */ - choose //"};
        opening = "/*";
        prefix = " *";
        closing = " */";
    } else if (style == "<!--") {
        for (std::string_view end : {"-->", "--!>"})
            if (anyRowHolds(rows, end))
                return {{}, "The FIGure holds " + std::string(end) + " - try another font"};
        if (anyRowHolds(rows, "--")) result.guard = "Holds --: fine in HTML, not in XML or SVG";
        opening = "<!--";
        prefix = {};
        closing = "-->";
    }
    // A line comment whose row ends in a continuation swallows the line after
    // it: every row is closed with the mark again, at one even edge.
    size_t closedWidth = 0;
    if (opening.empty() && !prefix.empty()) {
        const bool batch = sameLetters(style, "REM");
        if (std::any_of(rows.begin(), rows.end(),
                        [&](std::string_view row) { return endsInContinuation(row, batch); })) {
            for (std::string_view row : rows)
                closedWidth = std::max(closedWidth, row.size());
            result.guard = "Rows closed with " + std::string(style) + " (a row ended in " +
                           (batch ? "^" : "\\") + ")";
        }
    }
    std::string& out = result.text;
    if (!opening.empty()) (out += opening) += '\n';
    for (std::string_view row : rows) {
        out += prefix;
        if (closedWidth > 0) {
            ((out += ' ') += row).append(closedWidth - row.size(), ' ');
            (out += ' ') += style;
        } else {
            // The blank after the mark only before text, so no row ends in a blank.
            if (!prefix.empty() && !row.empty()) out += ' ';
            out += row;
        }
        out += '\n';
    }
    if (!closing.empty()) (out += closing) += '\n';
    return result;
}

} // namespace mql
