// The FIGure as a string literal: whatever the file holds, the C and JSON
// forms decode to the trimmed rows, and no raw form holds its own closing
// mark inside the rows.
#include <string>
#include <vector>

#include "figure/figure_comment.hpp"
#include "figure/figure_literal.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

// Only lowercase hex counts: 'f' gives 15, while 'F' or any other character gives -1.
int hexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The value of every "..." on the snippet's lines after the first, in the
// escapes the C and JSON forms write.
std::string decoded(const std::string& snippet) {
    std::string out;
    // Starting at the first line feed keeps any quote on the opening line out of the result; a
    // snippet without a line feed fails the check.
    size_t at = snippet.find('\n');
    FUZZ_CHECK(at != std::string::npos);
    while ((at = snippet.find('"', at)) != std::string::npos) {
        // The bounds-checked at() throws when a closing quote is missing, so an unterminated
        // string stops the run instead of reading past the end.
        for (++at; snippet.at(at) != '"'; ++at) {
            const char c = snippet[at];
            FUZZ_CHECK(c != '\n');
            if (c != '\\') {
                out += c;
                continue;
            }
            // Taking the character after the backslash here keeps an escaped quote from ending the
            // loop.
            const char e = snippet.at(++at);
            if (e == 'n')
                out += '\n';
            else if (e == 't')
                out += '\t';
            else if (e == 'r')
                out += '\r';
            else if (e == '\\' || e == '"' || e == '?')
                out += e;
            else if (e == 'u') {
                FUZZ_CHECK(snippet.substr(at + 1, 2) == "00");
                out += static_cast<char>(hexDigit(snippet.at(at + 3)) * 16 +
                                         hexDigit(snippet.at(at + 4)));
                at += 4;
            } else {
                // Three octal digits, so \033 is 3 * 8 + 3 = 27. A first digit of at most 3 keeps
                // the value within a byte: \377 is 255.
                FUZZ_CHECK(e >= '0' && e <= '3');
                out += static_cast<char>((e - '0') * 64 + (snippet.at(at + 1) - '0') * 8 +
                                         (snippet.at(at + 2) - '0'));
                at += 2;
            }
        }
        // Steps over the closing quote, which the next find would otherwise take for an opening
        // one.
        ++at;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::Bytes in{data, size};
    const std::string typed(in.piece());
    const std::string figure(in.rest());

    const auto language = mql::literalLanguage(typed);
    // An accepted name maps to a form that is itself accepted and maps to itself.
    if (language) FUZZ_CHECK(mql::literalLanguage(*language) == language);

    // Rows "ab" and "c" give "ab\nc\n" in joined but "abc" in jsonRows, as the JSON strings carry
    // no line feeds.
    std::string joined, jsonRows;
    const auto rows = mql::trimmedRows(figure);
    for (std::string_view row : rows) {
        (joined += row) += '\n';
        jsonRows += row;
    }
    for (const char* l : {"c", "python", "js", "go", "rust", "lua", "sh", "json", ""})
        FUZZ_CHECK(mql::figureLiteral(figure, l).empty() == rows.empty());
    if (rows.empty()) return 0;

    const std::string c = mql::figureLiteral(figure, "c");
    FUZZ_CHECK(decoded(c) == joined);
    // Two question marks in a row could begin a C trigraph and change the text.
    FUZZ_CHECK(c.find("??") == std::string::npos);
    FUZZ_CHECK(decoded(mql::figureLiteral(figure, "json")) == jsonRows);
    FUZZ_CHECK(mql::figureLiteral(figure, "") == joined);

    // A control byte other than a tab keeps the raw forms away.
    bool control = false;
    // Unsigned, so that bytes from 0x80 up don't compare as negative and pass for controls.
    for (unsigned char ch : joined)
        control = control || (ch != '\t' && ch != '\n' && (ch < 0x20 || ch == 0x7f));
    const std::string rust = mql::figureLiteral(figure, "rust");
    if (!control) {
        // For r##" the hashes are "##"; a quote followed by that many hashes in the rows would
        // close the literal early.
        const size_t open = rust.find(" r#");
        const std::string hashes = rust.substr(open + 2, rust.find('"', open) - open - 2);
        FUZZ_CHECK(joined.find("\"" + hashes) == std::string::npos);
    }
    const std::string lua = mql::figureLiteral(figure, "lua");
    if (!control) {
        const size_t open = lua.find('[') + 1;
        const std::string level = lua.substr(open, lua.find('[', open) - open);
        FUZZ_CHECK(lua == "local banner = [" + level + "[\n" + joined + "]" + level + "]\n");
        FUZZ_CHECK(joined.find("]" + level + "]") == std::string::npos);
    }
    const std::string go = mql::figureLiteral(figure, "go");
    // A Go raw string can't hold a backtick. The [1:] drops the line feed that follows the opening
    // one.
    if (joined.find('`') == std::string::npos && !control)
        FUZZ_CHECK(go == "var banner = `\n" + joined + "`[1:]\n");
    const std::string sh = mql::figureLiteral(figure, "sh");
    // The here-document's end word is read from between its quotes; a row equal to it would end
    // the document early.
    const size_t open = sh.find("<<'") + 3;
    const std::string end = sh.substr(open, sh.find('\'', open) - open);
    for (std::string_view row : rows)
        FUZZ_CHECK(row != end);
    return 0;
}
