// A file as the viewers hold it: at most viewlines lines (400 unless the
// settings say), line feeds dropped.
#pragma once

#include <string>
#include <vector>

namespace mql {

constexpr int kDefaultViewLines = 400;

struct TextLines {
    // lineCount + 1 entries: the last holds what came after the last line
    // feed read (empty at the limit).
    std::vector<std::string> lines = std::vector<std::string>(1);
    int lineCount = 0; // line feeds read, at most the limit
    bool cut = false;  // the file holds more than was read
};

} // namespace mql
