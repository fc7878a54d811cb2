// The parameter word splitter and the DOS wildcard match. Words: blanks
// separate outside quotes, quotes vanish, no other byte is lost. Wildcards:
// the same answers as a plain table-driven match.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "os/paths.hpp"
#include "os/program_lookup.hpp"

namespace {

// Folds A to Z alone, so bytes above 127 compare unchanged and no locale plays a part.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Dynamic programming over pattern and name, with DOS's "NAME.*" rule.
bool reference(std::string_view p, std::string_view n) {
    // A pattern ending in ".*" also takes a name without a dot when the part before it matches:
    // "re*.*" takes "readme". Each recursion drops two characters, so it ends.
    if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos &&
        reference(p.substr(0, p.size() - 2), n))
        return true;
    // m[i][j] tells whether the first i pattern characters match the first j name characters; row
    // and column 0 stand for empty prefixes.
    std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(n.size() + 1, 0));
    m[0][0] = 1;
    for (size_t i = 1; i <= p.size(); ++i) {
        // An empty name is matched only by a run of stars from the start of the pattern.
        m[i][0] = p[i - 1] == '*' && m[i - 1][0];
        for (size_t j = 1; j <= n.size(); ++j) {
            // A star stands for nothing (the cell above) or takes one more character (the cell to
            // the left).
            if (p[i - 1] == '*')
                m[i][j] = m[i - 1][j] || m[i][j - 1];
            else
                m[i][j] =
                    (p[i - 1] == '?' || lower(p[i - 1]) == lower(n[j - 1])) && m[i - 1][j - 1];
        }
    }
    return m[p.size()][n.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::Bytes in{data, size};
    std::string_view pattern = in.piece();
    std::string_view name = in.piece();
    std::string_view text = in.rest();

    FUZZ_CHECK(mql::os::wildcardMatch(pattern, name) == reference(pattern, name));
    FUZZ_CHECK(mql::os::wildcardMatch(name, name));
    FUZZ_CHECK(mql::os::wildcardMatch("*", name));

    std::vector<std::string> words = mql::os::splitWords(text);
    std::string kept;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted || (c != ' ' && c != '\t'))
            kept += c;
    }
    std::string joined;
    for (const auto& w : words) {
        joined += w;
        if (w.find_first_of(" \t") != std::string::npos)
            FUZZ_CHECK(text.find('"') != std::string_view::npos);
        FUZZ_CHECK(w.find('"') == std::string::npos);
    }
    FUZZ_CHECK(joined == kept);
    FUZZ_CHECK(words.size() <= text.size());
    return 0;
}
