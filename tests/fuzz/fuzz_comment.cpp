// The FIGure put in a comment: whatever the file holds, no row ends in a
// blank, the first and last rows of the FIGure hold something, every row is
// marked, and the FIGure's rows come back from the comment unchanged; a
// comment is refused with a reason, or its closed rows share one right edge.
#include <string>
#include <vector>

#include "figure/figure_comment.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    FUZZ_CHECK(start == text.size()); // every row ends in a line feed
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::Bytes in{data, size};
    const std::string typed(in.piece());
    const std::string_view figure = in.rest();

    const auto style = mql::commentStyle(typed);
    if (style) FUZZ_CHECK(style->empty() || mql::commentStyle(*style) == style);

    const std::string plain = mql::commentedFigure(figure, "").text;
    const auto rows = rowsOf(plain);
    if (!rows.empty()) FUZZ_CHECK(!rows.front().empty() && !rows.back().empty());
    for (const auto& r : rows)
        FUZZ_CHECK(r.empty() || (r.back() != ' ' && r.back() != '\t' && r.back() != '\r'));
    FUZZ_CHECK(mql::commentedFigure(plain, "").text == plain);

    for (const char* s : {"//", "#", ";", "--", "REM", "/*", "<!--"}) {
        const auto comment = mql::commentedFigure(figure, s);
        const auto marked = rowsOf(comment.text);
        const std::string mark = s;
        const bool block = mark == "/*" || mark == "<!--";
        if (!rows.empty() && marked.empty()) {
            FUZZ_CHECK(block && !comment.guard.empty());
            continue;
        }
        const bool closed = !block && !comment.guard.empty();
        FUZZ_CHECK(marked.size() == (rows.empty() ? 0 : rows.size() + (block ? 2 : 0)));
        if (rows.empty()) continue;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string& m = marked[i + (block ? 1 : 0)];
            FUZZ_CHECK(m.empty() || m.back() != ' ');
            const std::string prefix = mark == "/*" ? " *" : block ? "" : mark;
            std::string back = m.substr(0, prefix.size()) == prefix ? m.substr(prefix.size()) : "?";
            if (closed) {
                FUZZ_CHECK(m.size() == marked[0].size() && m.ends_with(" " + mark));
                back.resize(back.size() - mark.size() - 1);
                back.resize(back.find_last_not_of(' ') + 1);
            }
            FUZZ_CHECK(back == (rows[i].empty() || prefix.empty() ? rows[i] : " " + rows[i]));
        }
        if (block) {
            FUZZ_CHECK(marked.front() == (mark == "/*" ? "/*" : "<!--"));
            FUZZ_CHECK(marked.back() == (mark == "/*" ? " */" : "-->"));
        }
    }
    return 0;
}
