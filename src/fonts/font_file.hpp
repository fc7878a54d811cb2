// The text FIGlet reads from a font file: the file itself, or the first
// member of a ZIP archive, which FIGlet inflates on the way.
#pragma once

#include <string>
#include <string_view>

namespace mql {

// FIGlet takes a file for a ZIP archive when it starts with a local file
// header of a deflated, unencrypted member; any other file is read as it is.
// A member whose header leaves its sizes open (a streamed archive) reaches
// FIGlet only in whole 32 KiB pieces: the rest past the last whole piece is
// lost to it, and so to this answer.
std::string fontFileText(std::string_view fileBytes);

} // namespace mql
