// Where a FIGure made ready goes: a file of its own and the clipboard.
#pragma once

#include <cstddef>
#include <string>

namespace mql {

// The terminal gets the clipboard's bytes in one control sequence; terminals
// cap those, and 100,000 bytes stays inside what the common ones take.
constexpr size_t kClipboardLimit = 100000;

// Written as FIGlet's output is: a new file beside the target takes its place
// only once written whole. Anything but a regular file at the name is refused.
bool writeBeside(const std::string& target, const std::string& bytes);

} // namespace mql
