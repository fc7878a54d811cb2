/*
 * Prepares text bytes for FIGlet and reads a finished FIGure back from the screen cells it was
 * typed onto.
 */
#include "figure/figlet_run.hpp"

#include <cstdint>

#include "pc/code_page.hpp"
#include "pc/screen.hpp"
#include "shell/command_line.hpp"

namespace mql {

std::string Utf8FileText(std::string_view bytes) {
    if (pc::isWholeUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // 0xE9 becomes the two bytes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | b >> 6);
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

void ScreenReadBack(AppState& s, const std::string& file, bool hidden) {
    pc::clearScreen();
    // Only the colour changes, so the cells can still be read; the caller sets the palette back.
    if (hidden) pc::setPalette(7, 0);
    RunCommand(typeCommand(file));
    // Columns 1 to 79: the 80th cell of a row is never taken.
    for (int row = 1; row <= 15; ++row)
        s.capturedLines[static_cast<size_t>(row - 1)] = pc::screenRowUtf8(row, 1, 79);
}

} // namespace mql
