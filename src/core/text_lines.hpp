// A file as the viewers hold it: at most viewlines lines (400 unless the
// settings say), line feeds dropped.
#pragma once

#include <string>
#include <vector>

namespace mql {

constexpr int kDefaultViewLines = 400;

struct TextLines {
    // At most the limit: the lines ended by a line feed, then what came after
    // the last one when it is not empty and the limit was not reached.
    std::vector<std::string> lines;
    int lineCount = 0; // line feeds read, at most the limit
    bool cut = false;  // the file holds more than was read
};

} // namespace mql
