/*
 * Turns the saved FIGure into source text and delivers it. The command reads FIGURE.TXT, asks for
 * a language until it gets a known one or Escape, and passes both to a dispatcher that trims the
 * rows and picks one generator. Generators prefer a raw form where the language has one, and fall
 * back to escaped literals, one a row, when the rows hold something the raw form cannot carry. The
 * result goes to LITERAL.TXT first, and to the clipboard only after that write succeeds.
 */
#include "figure/figure_literal.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "console/edit_exit.hpp"
#include "console/prompt_field.hpp"
#include "figure/figure_comment.hpp"
#include "figure/figure_out.hpp"
#include "os/files.hpp"
#include "os/paths.hpp"
#include "pc/clipboard.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

using Rows = std::vector<std::string_view>;

// These spellings must match the comparisons in figureLiteral: a name added here without a branch
// there comes out as plain rows.
constexpr std::array<std::string_view, 8> kLanguages = {"c",    "python", "js", "go",
                                                        "rust", "lua",    "sh", "json"};

bool anyRowHolds(const Rows& rows, std::string_view text) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](std::string_view row) { return row.find(text) != row.npos; });
}

// Takes an unsigned char because a plain char may be signed: byte 0xC3 would then be negative,
// fall below 0x20 and be escaped. Bytes from 0x80 up pass through unchanged.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Raw strings of Go, Rust, Lua and JavaScript templates drop a CR or refuse
// it, Go refuses NUL: a control byte other than a tab takes the escaped form.
bool holdsControl(const Rows& rows) {
    return std::any_of(rows.begin(), rows.end(), [](std::string_view row) {
        return std::any_of(row.begin(), row.end(), [](char c) {
            return c != '\t' && isControl(static_cast<unsigned char>(c));
        });
    });
}

std::string hexByte(unsigned char c, const char* lead) {
    constexpr char kDigits[] = "0123456789abcdef";
    return std::string(lead) + kDigits[c >> 4] + kDigits[c & 15];
}

// The escapes a double-quoted string of Python, JavaScript, Go and JSON
// share; `control` writes the other control bytes.
std::string quoted(std::string_view row, std::string (*control)(unsigned char)) {
    std::string out = "\"";
    for (char ch : row) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"')
            (out += '\\') += ch;
        else if (ch == '\t')
            out += "\\t";
        else if (ch == '\r')
            out += "\\r";
        else if (isControl(c))
            out += control(c);
        else
            out += ch;
    }
    return out + "\"";
}

std::string hexControl(unsigned char c) {
    return hexByte(c, "\\x");
}

// Fixes the second argument of quoted, so that the result fits the one-argument pointer
// rowLiterals takes.
std::string hexQuoted(std::string_view row) {
    return quoted(row, hexControl);
}

std::string unicodeControl(unsigned char c) {
    return hexByte(c, "\\u00");
}

// Three octal digits always: a digit after the escape cannot join it.
std::string octalControl(unsigned char c) {
    // Two bits, then three and three: ESC, 27, gives 0, 3, 3 and so \033; DEL, 127, gives \177.
    return std::string("\\") + static_cast<char>('0' + (c >> 6)) +
           static_cast<char>('0' + ((c >> 3) & 7)) + static_cast<char>('0' + (c & 7));
}

// Adjacent literals, one a row, each ending in an escaped line feed.
std::string rowLiterals(const Rows& rows, std::string_view indent, std::string_view between,
                        std::string (*one)(std::string_view)) {
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string literal = one(rows[i]);
        // The escaped line feed goes in just before the closing quote, so `one` must return a
        // literal whose last character is that quote: "ab" becomes "ab\n". The separator follows
        // each literal but the last, at the line's end.
        literal.insert(literal.size() - 1, "\\n");
        ((out += indent) += literal) += i + 1 < rows.size() ? between : std::string_view();
        if (i + 1 < rows.size()) out += '\n';
    }
    return out;
}

std::string cString(std::string_view row) {
    std::string out = "\"";
    char previous = 0;
    for (char ch : row) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"') (out += '\\') += ch;
        // No ?? is left to begin a trigraph, where a compiler still reads them.
        else if (ch == '?' && previous == '?')
            out += "\\?";
        else if (isControl(c))
            out += octalControl(c);
        else
            out += ch;
        // Holds the character of the row, not its escape, so a run of three question marks becomes
        // ?\?\? with no two left adjacent.
        previous = ch;
    }
    return out + "\"";
}

std::string c(const Rows& rows) {
    return "const char banner[] =\n" + rowLiterals(rows, "    ", "", cString) + ";\n";
}

std::string python(const Rows& rows) {
    // The parentheses let the expression run over several lines, and Python joins the adjacent
    // literals inside them.
    return "banner = (\n" + rowLiterals(rows, "    ", "", hexQuoted) + "\n)\n";
}

std::string js(const Rows& rows) {
    size_t templateEscapes = 0, quoteEscapes = 0;
    for (std::string_view row : rows) {
        templateEscapes += static_cast<size_t>(std::count(row.begin(), row.end(), '\\') +
                                               std::count(row.begin(), row.end(), '`'));
        for (size_t at = row.find("${"); at != row.npos; at = row.find("${", at + 2))
            ++templateEscapes;
        quoteEscapes += static_cast<size_t>(std::count(row.begin(), row.end(), '\\') +
                                            std::count(row.begin(), row.end(), '"'));
    }
    // Backslashes cost the same in both forms, so backticks and ${ are in effect weighed against
    // double quotes. Two backticks and one quote give 2 against 1 and choose quoted rows; a tie
    // keeps the template, unless a control byte rules it out.
    if (quoteEscapes < templateEscapes || holdsControl(rows)) {
        return "const banner =\n" + rowLiterals(rows, "    ", " +", hexQuoted) + ";\n";
    }
    // The backslash at the end of the first line is a line continuation: the
    // first row starts a line of its own, as in the FIGure.
    std::string out = "const banner = `\\\n";
    for (std::string_view row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const auto c = static_cast<unsigned char>(row[i]);
            if (row[i] == '\\' || row[i] == '`' ||
                (row[i] == '$' && i + 1 < row.size() && row[i + 1] == '{'))
                (out += '\\') += row[i];
            else if (isControl(c) && row[i] != '\t')
                out += hexByte(c, "\\x");
            else
                out += row[i];
        }
        out += '\n';
    }
    return out + "`;\n";
}

// A raw Go string has no escape for a backtick, so one in the rows forces quoted literals. Their +
// must end the line: Go would put a semicolon after a literal that ends one.
std::string go(const Rows& rows) {
    if (anyRowHolds(rows, "`") || holdsControl(rows)) {
        return "var banner = \"\" +\n" + rowLiterals(rows, "\t", " +", hexQuoted) + "\n";
    }
    // [1:] drops the line feed after the backtick: the first row starts a
    // line of its own, as in the FIGure.
    std::string out = "var banner = `\n";
    for (std::string_view row : rows)
        (out += row) += '\n';
    return out + "`[1:]\n";
}

std::string rust(const Rows& rows) {
    // A const, so that it pastes at the top level and inside a function.
    std::string out = "#[allow(non_upper_case_globals)]\nconst banner: &str = ";
    if (holdsControl(rows)) {
        return out + "concat!(\n" + rowLiterals(rows, "    ", ",", hexQuoted) + "\n);\n";
    }
    // One # more than the longest run after a quote in the FIGure.
    std::string hashes = "#";
    // Rows holding "# make the first test succeed and the delimiter grow to ##; rows holding "##
    // as well push it to ###. A quote with no # after it is harmless, since at least one # is
    // used.
    while (anyRowHolds(rows, "\"" + hashes))
        hashes += '#';
    out += "r" + hashes + "\"";
    for (std::string_view row : rows)
        (out += row) += '\n';
    return out + "\"" + hashes + ";\n";
}

std::string lua(const Rows& rows) {
    if (holdsControl(rows)) {
        return "local banner =\n" + rowLiterals(rows, "    ", " ..", hexQuoted) + "\n";
    }
    std::string level;
    // Rows with ]] raise the level to =, and rows that also hold ]=] raise it to ==. A ] ending
    // the last row cannot join the closing bracket, as a line feed stands between them.
    while (anyRowHolds(rows, "]" + level + "]"))
        level += '=';
    // Lua drops the line feed right after the opening bracket.
    std::string out = "local banner = [" + level + "[\n";
    for (std::string_view row : rows)
        (out += row) += '\n';
    return out + "]" + level + "]\n";
}

std::string sh(const Rows& rows) {
    std::string end = "EOF";
    // Only a whole row equal to the terminator would end the here-document early, so rows are
    // compared entire. With rows EOF and EOF1 the terminator becomes EOF2.
    for (int n = 1; std::find(rows.begin(), rows.end(), end) != rows.end(); ++n)
        end = "EOF" + std::to_string(n);
    // The quoted terminator keeps $, ` and \ as they are. The last line feed
    // is lost to the command substitution: printf '%s\n' gives it back.
    std::string out = "banner=$(cat <<'" + end + "'\n";
    for (std::string_view row : rows)
        (out += row) += '\n';
    return out + end + "\n)\n";
}

std::string json(const Rows& rows) {
    std::string out = "[\n";
    // Rows are elements without line feeds, and the last takes no comma, which JSON would refuse.
    for (size_t i = 0; i < rows.size(); ++i)
        ((out += "  ") += quoted(rows[i], unicodeControl)) += i + 1 < rows.size() ? ",\n" : "\n";
    return out + "]\n";
}

std::string plain(const Rows& rows) {
    std::string out;
    for (std::string_view row : rows)
        (out += row) += '\n';
    return out;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

// Answers with the table's spelling, so " Python " gives "python". An empty string means no
// language was wanted, while nullopt means the name is unknown.
std::optional<std::string> literalLanguage(std::string_view typed) {
    const size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    for (std::string_view language : kLanguages)
        if (sameLetters(typed, language)) return std::string(language);
    return std::nullopt;
}

// Expects literalLanguage's answer: the comparisons are exact, and any other text falls through to
// plain rows. The rows are views into `figure`; the returned string owns its bytes.
std::string figureLiteral(std::string_view figure, std::string_view language) {
    const Rows rows = trimmedRows(figure);
    if (rows.empty()) return {};
    if (language == "c") return c(rows);
    if (language == "python") return python(rows);
    if (language == "js") return js(rows);
    if (language == "go") return go(rows);
    if (language == "rust") return rust(rows);
    if (language == "lua") return lua(rows);
    if (language == "sh") return sh(rows);
    if (language == "json") return json(rows);
    return plain(rows);
}

namespace {

// Blanks clear what an earlier prompt left on the row; the cursor is then set back, since printing
// them moved it.
void promptRow(int row, const std::string& text) {
    pc::setColor(15, 1);
    pc::locate(row, 1);
    pc::print(std::string(79, ' '));
    pc::locate(row, 1);
    pc::print(text);
}

} // namespace

void LiteralFigure(AppState& s) {
    std::optional<std::string> figure;
    if (auto path = os::findPath("FIGURE.TXT"); path && os::isRegularFile(*path))
        figure = os::readWholeFile(*path);
    // The plain form is empty exactly when trimming leaves no rows, so a blank file is treated
    // like an absent one.
    if (!figure || figureLiteral(*figure, "").empty()) {
        s.statusMessage = "No FIGure to copy - press Alt+G first";
        return;
    }
    promptRow(23, "Language: c  python  js  go  rust  lua  sh  json  (blank: none)");
    std::string typed = s.literalLanguage;
    std::optional<std::string> language;
    for (;;) {
        promptRow(24, "Language:");
        EditExit exit = editPrompt(10, 24, 6, typed);
        if (exit == EditExit::Escape) {
            s.statusMessage = "Cancelled";
            return;
        }
        // Other ways out of the field reopen it with the text typed so far.
        if (exit != EditExit::Enter) continue;
        language = literalLanguage(typed);
        if (language) break;
        pc::beep();
    }
    // Remembered as the next prompt's starting text, even if the write below fails; Escape leaves
    // the former choice.
    s.literalLanguage = *language;
    const std::string literal = figureLiteral(*figure, *language);
    // Counts real line feeds, not the escaped \n inside literals: two rows as C give 3 lines, the
    // declaration and one for each row.
    const std::string lines =
        " (" + std::to_string(std::count(literal.begin(), literal.end(), '\n')) + " lines)";
    if (!writeBeside("LITERAL.TXT", literal)) {
        s.statusMessage = "Could not write LITERAL.TXT";
        return;
    }
    const std::string what = "FIGure as " +
                             (language->empty() ? std::string("plain rows") : *language + " code") +
                             " in LITERAL.TXT";
    // The file is complete by now, so skipping the clipboard, by setting or for size, still leaves
    // the whole literal available.
    if (s.noClipboard) {
        s.statusMessage = what + lines;
    } else if (literal.size() > kClipboardLimit) {
        s.statusMessage = {what + lines, "FIGure too large for the clipboard"};
    } else {
        pc::copyToClipboard(literal);
        s.statusMessage = what + " and on the clipboard" + lines;
    }
}

} // namespace mql
