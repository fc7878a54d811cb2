// The system clipboard, reached through the terminal: the OSC 52 control
// sequence, which xterm, tmux (set-clipboard on), kitty, foot, WezTerm,
// iTerm2 and Windows Terminal accept, also over SSH. A terminal without it
// skips the sequence.
#pragma once

#include <string>
#include <string_view>

namespace mql::pc {

std::string base64(std::string_view bytes);
// ESC ] 52 ; c ; <base64> BEL
std::string clipboardSequence(std::string_view bytes);
// Shows the screen, then hands the terminal the sequence in one write.
void copyToClipboard(std::string_view bytes);

} // namespace mql::pc
