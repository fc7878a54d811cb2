// Terminal input bytes to BIOS keys and mouse reports. Pure: the caller hands
// in the bytes and the time they arrived, so the Escape delay is decided by
// the timestamps alone and tests can feed byte tables.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backend.hpp"

namespace mql::term {

using InputClock = std::chrono::steady_clock;

// A lone Escape is the Escape key once this long has passed without the
// rest of a sequence (terminals send a sequence in one write).
constexpr std::chrono::milliseconds kEscapeDelay{25};

// Strings a terminal sends that are not keys (OSC, DCS, APC, PM, SOS), a
// bracketed paste and an overlong CSI sequence are read in a mode of their
// own. It ends at their end, or after this pause in the input: a lost
// terminator must not swallow the user's keys for long.
constexpr std::chrono::milliseconds kStringPause{250};
// A paste ends at its end marker only once this long has passed without a
// byte: pasted text that holds the marker must not go on as typed keys.
constexpr std::chrono::milliseconds kPasteEndPause{100};
// A string this long is given up and what follows it read as keys.
constexpr size_t kMaxEscapeString = 65536;
// A CSI sequence longer than this is not kept: the rest is skipped as it
// comes, up to its final byte.
constexpr size_t kMaxCsiLength = 256;
// Mouse reports beyond this cell are no terminal's: they are dropped.
constexpr int kMaxReportCell = 9999;

enum class InputMode {
    Keys,
    String, // inside an escape string: skipped to its terminator
    Csi,    // the rest of an overlong CSI sequence: skipped to its final byte
    Paste,  // inside a bracketed paste: characters only
};

struct InputDecoder {
    std::string pending;                   // start of a sequence or character not yet complete
    InputClock::time_point pendingSince{}; // last arrival while something was pending
    bool left = false;                     // mouse buttons down, after the last report
    bool right = false;
    InputMode mode = InputMode::Keys;
    size_t stringLength = 0;              // bytes of the string skipped so far
    InputClock::time_point lastArrival{}; // of any bytes, for kStringPause
    bool pasteAfterCr = false;            // a paste's last byte was CR: an LF next is its break
    bool pasteEndSeen = false;            // the end marker came last, at lastArrival
    bool pasteDropped = false;            // this paste dropped a byte (its PasteDrop sent)
};

// Decodes bytes that arrived at `now`. What waited longer than kEscapeDelay
// is resolved first (see decodeTimeout).
void decodeBytes(InputDecoder& d, std::string_view bytes, InputClock::time_point now,
                 std::vector<pc::InputEvent>& out);

// Resolves what has waited kEscapeDelay by `now`: a lone Escape becomes the
// Escape key; an unfinished sequence or character is dropped. A string or
// paste ends once the input has paused kStringPause, what it left unfinished
// dropped; a paste whose end marker came last ends after kPasteEndPause.
void decodeTimeout(InputDecoder& d, InputClock::time_point now, std::vector<pc::InputEvent>& out);

// How long the caller may wait before decodeTimeout has work to do; nullopt
// when nothing is pending.
std::optional<std::chrono::milliseconds> decoderWait(const InputDecoder& d,
                                                     InputClock::time_point now);

// Pre: "ESC [ <" has been read. body is "b;x;y" and final 'M' (press or
// motion) or 'm' (release). Updates the button state; a wheel notch (b 64 up,
// 65 down) leaves it and comes as the report's wheel. nullopt when the report
// is malformed, any other final included (the state is then unchanged), lies
// beyond kMaxReportCell, or means nothing to the PC mouse (the sideways
// wheel, a wheel release).
std::optional<pc::MouseReport> parseSgrMouse(std::string_view body, char final, bool& left,
                                             bool& right);

} // namespace mql::term
