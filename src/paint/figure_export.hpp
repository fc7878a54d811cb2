// The FIGure with its colours, as the files other programs read: a terminal,
// a browser, an SVG viewer, an IRC client, agetty and pam_motd. Each is a
// pure function of FIGURE.TXT's bytes, the recipe and the typed text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "paint/colour_recipe.hpp"

namespace mql::paint {

enum class AnsiDepth { Colours16, Colours256, Colours24 };
// 24-bit when COLORTERM says so, 256 when TERM has it, else 16.
AnsiDepth ansiDepthFor(std::string_view colorterm, std::string_view term);

// pam_motd shows no message larger than this.
constexpr size_t kMotdLimit = 64 * 1024;

// Removing every SGR sequence gives the FIGure back byte for byte.
std::string ansiExport(std::string_view figure, const ColourRecipe& recipe, AnsiDepth depth);
// A <pre> fragment whose text content is the FIGure.
std::string htmlExport(std::string_view figure, const ColourRecipe& recipe, std::string_view typed);
std::string svgExport(std::string_view figure, const ColourRecipe& recipe, std::string_view typed);
std::string ircExport(std::string_view figure, const ColourRecipe& recipe);
// For /etc/issue: agetty's own escapes, never an ESC byte.
std::string issueExport(std::string_view figure, const ColourRecipe& recipe);
// A script for /etc/update-motd.d printing ansiExport's text.
std::string updateMotdExport(std::string_view figure, const ColourRecipe& recipe, AnsiDepth depth);

// The widest row in display columns.
int figureColumns(std::string_view figure);

} // namespace mql::paint
