// The text FIGlet reads from a font file: the file itself, or the first
// member of a ZIP archive, which FIGlet inflates on the way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mql {

// The most of a font file read, and of a zipped member inflated: far past
// any font, and what keeps a huge or endless file from filling the memory.
constexpr std::size_t kFontReadBound = std::size_t{64} << 20;

// True when the file (its first bytes will do) is a ZIP archive as FIGlet
// takes one whose member declares a size past kFontReadBound.
bool zippedPastBound(std::string_view fileStart);

// FIGlet takes a file for a ZIP archive when it starts with a local file
// header of a deflated, unencrypted member; any other file is read as it is.
// A member whose header leaves its sizes open (a streamed archive) reaches
// FIGlet only in whole 32 KiB pieces: the rest past the last whole piece is
// lost to it, and so to this answer. A member that inflates past the size
// its header declares is no font to FIGlet: the answer is empty.
std::string fontFileText(std::string_view fileBytes);

} // namespace mql
