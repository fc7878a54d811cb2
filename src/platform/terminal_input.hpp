// Terminal input bytes to BIOS keys and mouse reports. Pure: the caller hands
// in the bytes and the time they arrived, so the Escape delay is decided by
// the timestamps alone and tests can feed byte tables.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.hpp"

namespace mql::platform {

using InputClock = std::chrono::steady_clock;

// A lone Escape is the Escape key once this long has passed without the
// rest of a sequence (terminals send a sequence in one write).
constexpr std::chrono::milliseconds kEscapeDelay{25};

struct InputDecoder {
    std::string pending;                   // start of a sequence or character not yet complete
    InputClock::time_point pendingSince{}; // arrival of pending's first byte
    bool left = false;                     // mouse buttons down, after the last report
    bool right = false;
};

// Decodes bytes that arrived at `now`. What waited longer than kEscapeDelay
// is resolved first (see decodeTimeout).
void decodeBytes(InputDecoder& d, std::string_view bytes, InputClock::time_point now,
                 std::vector<InputEvent>& out);

// Resolves what has waited kEscapeDelay by `now`: a lone Escape becomes the
// Escape key; an unfinished sequence or character is dropped.
void decodeTimeout(InputDecoder& d, InputClock::time_point now, std::vector<InputEvent>& out);

// How long the caller may wait before decodeTimeout has work to do; nullopt
// when nothing is pending.
std::optional<std::chrono::milliseconds> decoderWait(const InputDecoder& d,
                                                     InputClock::time_point now);

// Pre: "ESC [ <" has been read. body is "b;x;y" and final 'M' (press or
// motion) or 'm' (release). Updates the button state; nullopt when the report
// is malformed, any other final included (the state is then unchanged), or
// carries no position worth reporting (the wheel).
std::optional<MouseReport> parseSgrMouse(std::string_view body, char final, bool& left,
                                         bool& right);

// The BIOS code of Alt with a key the terminal sent after Escape; 0 when the
// PC keyboard has no such combination.
int altKey(unsigned char c);

} // namespace mql::platform
