// Finding a program by the word the user typed, and splitting parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mql::os {

// Program lookup as the command interpreter does it: a word with a directory
// part is that path; a bare name is looked for in the current directory, then
// along PATH. ".EXE", ".COM" and ".BAT" may be left out; case is ignored.
// An answer is reused while the file is still there.
std::optional<std::string> findProgram(std::string_view word);

// Splits a parameter string into words: blanks separate, double quotes group.
std::vector<std::string> splitWords(std::string_view text);

} // namespace mql::os
