// A file as the viewers hold it: at most 400 lines, line feeds dropped.
#pragma once

#include <array>
#include <string>

namespace mql {

struct TextLines {
    std::array<std::string, 401> lines{}; // index 400 always empty
    int lineCount = 0;                    // line feeds read, at most 400
};

} // namespace mql
