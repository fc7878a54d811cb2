// The terminal input decoder: whatever the bytes and however they are split
// across reads, only valid keys and mouse reports come out, nothing is kept
// without bound, splitting at one instant changes nothing, and inside a
// terminal string or a paste no byte becomes a command.
#include <chrono>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "term/terminal_input.hpp"

using namespace mql::pc;
using namespace mql::term;
using namespace std::chrono_literals;

namespace {

void checkEvents(const std::vector<InputEvent>& events) {
    for (const auto& e : events) {
        if (e.kind == InputEvent::Key) {
            // A character key holds a character of 128 or above, no control.
            FUZZ_CHECK(
                (e.key >= 1 && e.key <= 255) ||
                (isCharKey(e.key) && e.key - kCharKey >= 0x80 && e.key - kCharKey <= 0x10FFFF) ||
                (isExtended(e.key) && scanCode(e.key) >= 1 && scanCode(e.key) <= 255));
        } else if (e.kind != InputEvent::PasteDrop) {
            FUZZ_CHECK(e.kind == InputEvent::Mouse);
            FUZZ_CHECK(e.mouse.col >= 1 && e.mouse.col <= kMaxReportCell);
            FUZZ_CHECK(e.mouse.row >= 1 && e.mouse.row <= kMaxReportCell);
        }
    }
}

void checkDecoder(const InputDecoder& d) {
    // Only the start of one sequence or character is ever kept.
    FUZZ_CHECK(d.pending.size() <= kMaxCsiLength + 8);
    FUZZ_CHECK(d.stringLength <= kMaxEscapeString);
}

bool same(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].key != b[i].key) return false;
        if (a[i].kind == InputEvent::Mouse &&
            (a[i].mouse.col != b[i].mouse.col || a[i].mouse.row != b[i].mouse.row ||
             a[i].mouse.left != b[i].mouse.left || a[i].mouse.right != b[i].mouse.right))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const InputClock::time_point t0{};

    // All in one read, then byte by byte at the same instant.
    InputDecoder whole;
    std::vector<InputEvent> wholeOut;
    decodeBytes(whole, bytes, t0, wholeOut);
    checkDecoder(whole);
    decodeTimeout(whole, t0 + 1h, wholeOut);
    FUZZ_CHECK(whole.pending.empty());
    checkEvents(wholeOut);

    InputDecoder split;
    std::vector<InputEvent> splitOut;
    for (char c : bytes) {
        decodeBytes(split, std::string_view(&c, 1), t0, splitOut);
        checkDecoder(split);
    }
    decodeTimeout(split, t0 + 1h, splitOut);
    FUZZ_CHECK(same(wholeOut, splitOut));

    // The same bytes inside a terminal string give nothing, inside a
    // bracketed paste only characters and its line breaks (a pasted Enter,
    // one for each CR, LF or CR LF).
    std::string body;
    for (char c : bytes)
        if (c != '\x1b' && c != '\x07' && c != '\x18' && c != '\x1a') body += c;
    InputDecoder str;
    std::vector<InputEvent> strOut;
    decodeBytes(str, "\x1bP" + body + "\x1b\\", t0, strOut);
    FUZZ_CHECK(strOut.empty());
    FUZZ_CHECK(str.mode == InputMode::Keys);
    InputDecoder paste;
    std::vector<InputEvent> pasteOut;
    // Bytes behind the end marker, at once, are still the paste's.
    decodeBytes(paste, "\x1b[200~" + body + "\x1b[201~" + body, t0, pasteOut);
    decodeTimeout(paste, t0 + kStringPause, pasteOut);
    FUZZ_CHECK(paste.mode == InputMode::Keys);
    // Each copy of the body brings its own breaks.
    size_t breaks = 0;
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i] == '\r' || (body[i] == '\n' && (i == 0 || body[i - 1] != '\r'))) breaks += 2;
    for (const auto& e : pasteOut) {
        if (e.kind == InputEvent::PasteDrop) continue;
        FUZZ_CHECK(e.kind == InputEvent::Key && e.pasted);
        FUZZ_CHECK((e.key >= 32 && e.key <= 255) || mql::pc::isCharKey(e.key) ||
                   e.key == mql::pc::keys::Enter);
        if (e.key == mql::pc::keys::Enter) --breaks;
    }
    FUZZ_CHECK(breaks == 0);

    // Reads of the sizes and gaps the bytes themselves pick: any timing.
    InputDecoder timed;
    std::vector<InputEvent> timedOut;
    auto now = t0;
    for (size_t at = 0; at < size;) {
        size_t n = 1 + data[at] % 16;
        now += std::chrono::milliseconds(data[at] % 7 == 0 ? 300 : data[at] % 40);
        std::string_view chunk = bytes.substr(at, n);
        if (auto wait = decoderWait(timed, now)) FUZZ_CHECK(wait->count() >= 0);
        decodeTimeout(timed, now, timedOut);
        decodeBytes(timed, chunk, now, timedOut);
        checkDecoder(timed);
        at += chunk.size();
    }
    decodeTimeout(timed, now + 1h, timedOut);
    FUZZ_CHECK(timed.pending.empty());
    checkEvents(timedOut);
    return 0;
}
