#include "term/terminal_input.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "pc/code_page.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "term/terminal_keys.hpp"

namespace mql::term {

namespace {

using namespace keytables;

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
constexpr char kCan = '\x18';
constexpr char kSub = '\x1a';
constexpr std::string_view kPasteEnd = "\x1b[201~";

// OSC, DCS, SOS, PM and APC: what follows "ESC" to start a string.
bool startsString(char c) {
    return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}

// Numbers of a parameter string "n;m"; an empty or odd field counts as 0.
std::vector<int> params(std::string_view s) {
    std::vector<int> out;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(';', start);
        std::string_view field =
            s.substr(start, end == std::string_view::npos ? s.size() - start : end - start);
        size_t colon = field.find(':'); // sub-parameters: only the first counts
        if (colon != std::string_view::npos) field = field.substr(0, colon);
        int v = 0;
        auto res = std::from_chars(field.data(), field.data() + field.size(), v);
        if (res.ec != std::errc() || res.ptr != field.data() + field.size()) v = 0;
        out.push_back(v);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

void emitKey(std::vector<pc::InputEvent>& out, int key) {
    pc::InputEvent e;
    e.kind = pc::InputEvent::Key;
    e.key = key;
    out.push_back(e);
}

void emitMouse(std::vector<pc::InputEvent>& out, const pc::MouseReport& m) {
    pc::InputEvent e;
    e.kind = pc::InputEvent::Mouse;
    e.mouse = m;
    out.push_back(e);
}

// The notch of a wheel report's button byte (64 up, 65 down, with any
// modifier bits); 0 for the sideways wheel and every other report.
int wheelNotch(int b) {
    if ((b & 64) == 0 || (b & 128) != 0 || (b & 32) != 0) return 0;
    if ((b & 3) == 0) return -1;
    if ((b & 3) == 1) return 1;
    return 0;
}

// A report's button byte (SGR value, or X10 value less 32) applied to the
// buttons. False for wheel reports (see wheelNotch) and what lies beyond.
bool applyButton(int b, bool press, bool& left, bool& right) {
    if (b & 64) return false;
    if (b & 32) return true; // motion: buttons as they were
    int button = b & 3;
    if (button == 3) { // X10 release: it does not say which
        left = right = false;
        return true;
    }
    if (button == 0) left = press;
    if (button == 2) right = press;
    return true;
}

enum class Step { Done, NeedMore };

struct Parsed {
    Step step = Step::Done;
    size_t used = 0;
};

Parsed needMore() {
    return {Step::NeedMore, 0};
}
Parsed used(size_t n) {
    return {Step::Done, n};
}

// An overlong sequence is not kept: what came is dropped and the rest
// skipped as it comes (skipCsi), whether it came in one read or in many.
Parsed skipLongSequence(InputDecoder& d, size_t length) {
    d.mode = InputMode::Csi;
    return used(length);
}

// Pre: s starts with "ESC [".
Parsed parseCsi(InputDecoder& d, std::string_view s, std::vector<pc::InputEvent>& out) {
    if (s.size() < 3) return needMore();
    // The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
    if (s[2] == '[') {
        if (s.size() < 4) return needMore();
        if (s[3] >= 'A' && s[3] <= 'E') emitKey(out, biosKey(F1 + (s[3] - 'A'), 0));
        return used(4);
    }
    // X10 mouse report: "ESC [ M" and three bytes, each value + 32.
    if (s[2] == 'M') {
        if (s.size() < 6) return needMore();
        int b = static_cast<unsigned char>(s[3]) - 32;
        int x = static_cast<unsigned char>(s[4]) - 32;
        int y = static_cast<unsigned char>(s[5]) - 32;
        if (x < 1 || y < 1) return used(6);
        if (int notch = wheelNotch(b))
            emitMouse(out, pc::MouseReport{x, y, d.left, d.right, notch});
        else if (applyButton(b, (b & 3) != 3, d.left, d.right))
            emitMouse(out, pc::MouseReport{x, y, d.left, d.right});
        return used(6);
    }
    size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f)
        ++i; // parameters
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f)
        ++i; // intermediates
    if (i > kMaxCsiLength) return skipLongSequence(d, i);
    if (i == s.size()) return needMore();
    char final = s[i];
    if (final < 0x40 || final > 0x7e) return used(i); // broken off: drop what came
    std::string_view body = s.substr(2, i - 2);
    if (!body.empty() && body[0] == '<') {
        if (auto m = parseSgrMouse(body.substr(1), final, d.left, d.right)) emitMouse(out, *m);
        return used(i + 1);
    }
    if (!body.empty() && (body[0] < '0' || body[0] > ';')) return used(i + 1); // private
    std::vector<int> p = params(body);
    int modifier = p.size() > 1 ? p[1] : 0;
    int named = -1;
    if (final == '~' && p[0] == 200) {
        d.mode = InputMode::Paste;
        d.pasteAfterCr = false;
        d.pasteEndSeen = false;
        d.pasteDropped = false;
    } else if (final == '~')
        named = tildeKey(p[0]);
    else if (final == 'Z')
        emitKey(out, pc::ext(15)); // Shift+Tab
    else
        named = letterKey(final);
    if (named >= 0) emitKey(out, biosKey(named, modifier));
    return used(i + 1);
}

// Pre: s starts with "ESC O".
Parsed parseSs3(InputDecoder& d, std::string_view s, std::vector<pc::InputEvent>& out) {
    size_t i = 2;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i; // old xterm: modifier here
    if (i > kMaxCsiLength) return skipLongSequence(d, i);
    if (i == s.size()) return needMore();
    char final = s[i];
    int modifier = i > 2 ? params(s.substr(2, i - 2))[0] : 0;
    int named = letterKey(final);
    if (named >= 0) {
        emitKey(out, biosKey(named, modifier));
    } else if (final == 'M') {
        emitKey(out, pc::keys::Enter); // keypad Enter
    } else if (final >= 'j' && final <= 'y') {
        // Application keypad: "*+,-./" and the digits 0-9.
        static constexpr char kPad[] = "*+,-./0123456789";
        emitKey(out, static_cast<unsigned char>(kPad[final - 'j']));
    } else if (final == 'X') {
        emitKey(out, '=');
    }
    return used(i + 1);
}

// Pre: s starts with a byte of 0x80 or above.
Parsed parseUtf8(std::string_view s, std::vector<pc::InputEvent>& out) {
    pc::Utf8Char u = pc::decodeUtf8(s);
    if (u.status == pc::Utf8Char::Short) return needMore();
    if (u.status == pc::Utf8Char::Malformed) return used(u.length);
    // The glyphs of codes 1 to 31 come as character keys, never as their
    // codes: typed or pasted, a left arrow would be Escape and a note Enter.
    if (int key = pc::keyForCharacter(u.cp)) emitKey(out, key);
    return used(u.length);
}

Parsed parseOne(InputDecoder& d, std::string_view s, std::vector<pc::InputEvent>& out) {
    auto c = static_cast<unsigned char>(s[0]);
    if (c == kEsc) {
        if (s.size() < 2) return needMore();
        if (s[1] == '[') return parseCsi(d, s, out);
        if (s[1] == 'O') return parseSs3(d, s, out);
        // Escape twice: the first is the Escape key, the second starts over.
        if (s[1] == kEsc) {
            emitKey(out, pc::keys::Escape);
            return used(1);
        }
        // A terminal sends a string in one go; the introducer alone is the
        // user's Alt+Shift key, resolved by decodeTimeout.
        if (startsString(s[1])) {
            if (s.size() < 3) return needMore();
            d.mode = InputMode::String;
            d.stringLength = 0;
            return used(2);
        }
        auto next = static_cast<unsigned char>(s[1]);
        if (next >= 0x80) { // Alt with a non-ASCII character: no PC key
            pc::Utf8Char u = pc::decodeUtf8(s.substr(1));
            if (u.status == pc::Utf8Char::Short) return needMore();
            return used(1 + u.length);
        }
        if (int k = altKey(next)) emitKey(out, k);
        return used(2);
    }
    if (c >= 0x80) return parseUtf8(s, out);
    emitKey(out, plainKey(c));
    return used(1);
}

// Skips string bytes up to BEL, CAN, SUB or ST (ESC \). Any other ESC ends
// the string and starts anew, as in a terminal.
Parsed skipString(InputDecoder& d, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == kBel || c == kCan || c == kSub) {
            d.mode = InputMode::Keys;
            return used(i + 1);
        }
        if (c == kEsc) {
            if (i + 1 == s.size()) return i > 0 ? used(i) : needMore();
            d.mode = InputMode::Keys;
            return used(s[i + 1] == '\\' ? i + 2 : i);
        }
        if (++d.stringLength >= kMaxEscapeString) {
            d.mode = InputMode::Keys;
            return used(i + 1);
        }
    }
    return used(s.size());
}

// Skips the parameter and intermediate bytes of an overlong CSI sequence;
// its final byte ends it, any other byte ends it and is read anew.
Parsed skipCsi(InputDecoder& d, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0x20 && s[i] <= 0x3f) continue;
        d.mode = InputMode::Keys;
        return used(s[i] >= 0x40 && s[i] <= 0x7e ? i + 1 : i);
    }
    return used(s.size());
}

void dropPasted(InputDecoder& d, std::vector<pc::InputEvent>& out) {
    if (d.pasteDropped) return;
    d.pasteDropped = true;
    pc::InputEvent e;
    e.kind = pc::InputEvent::PasteDrop;
    out.push_back(e);
}

// Pasted text: its characters and its line breaks (CR, LF or CR LF, each one
// pasted Enter, which only the text lines take). Other controls and Escape
// are dropped, so no paste can press Escape or an Alt key. The end marker
// only ends the paste once the input pauses (decodeTimeout): one with bytes
// behind it is part of the paste, dropped like any other control.
Parsed parsePaste(InputDecoder& d, std::string_view s, std::vector<pc::InputEvent>& out) {
    if (d.pasteEndSeen) {
        d.pasteEndSeen = false;
        dropPasted(d, out);
    }
    auto c = static_cast<unsigned char>(s[0]);
    const bool afterCr = std::exchange(d.pasteAfterCr, c == '\r');
    if (c == '\r' || (c == '\n' && !afterCr)) {
        emitKey(out, pc::keys::Enter);
        return used(1);
    }
    if (c == kEsc) {
        size_t n = std::min(s.size(), kPasteEnd.size());
        if (s.substr(0, n) != kPasteEnd.substr(0, n)) {
            dropPasted(d, out);
            return used(1);
        }
        if (n < kPasteEnd.size()) return needMore();
        d.pasteEndSeen = true;
        return used(n);
    }
    if (c >= 0x80) return parseUtf8(s, out);
    if (c >= 0x20 && c != 0x7f)
        emitKey(out, c);
    else
        dropPasted(d, out);
    return used(1);
}

Parsed parseNext(InputDecoder& d, std::string_view s, std::vector<pc::InputEvent>& out) {
    switch (d.mode) {
    case InputMode::String: return skipString(d, s);
    case InputMode::Csi: return skipCsi(d, s);
    case InputMode::Paste: {
        const std::size_t before = out.size();
        Parsed p = parsePaste(d, s, out);
        for (std::size_t i = before; i < out.size(); ++i)
            out[i].pasted = out[i].kind == pc::InputEvent::Key;
        return p;
    }
    case InputMode::Keys: break;
    }
    return parseOne(d, s, out);
}

} // namespace

std::optional<pc::MouseReport> parseSgrMouse(std::string_view body, char final, bool& left,
                                             bool& right) {
    if (final != 'M' && final != 'm') return std::nullopt;
    int v[3];
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        size_t end = k < 2 ? body.find(';', start) : body.size();
        if (end == std::string_view::npos || end == start) return std::nullopt;
        auto res = std::from_chars(body.data() + start, body.data() + end, v[k]);
        if (res.ec != std::errc() || res.ptr != body.data() + end) return std::nullopt;
        start = end + 1;
    }
    if (v[0] < 0 || v[1] < 1 || v[2] < 1) return std::nullopt;
    if (v[1] > kMaxReportCell || v[2] > kMaxReportCell) return std::nullopt;
    // The wheel sends presses only.
    if (int notch = wheelNotch(v[0])) {
        if (final != 'M') return std::nullopt;
        return pc::MouseReport{v[1], v[2], left, right, notch};
    }
    bool l = left, r = right;
    if (!applyButton(v[0], final == 'M', l, r)) return std::nullopt;
    left = l;
    right = r;
    return pc::MouseReport{v[1], v[2], left, right};
}

void decodeTimeout(InputDecoder& d, InputClock::time_point now, std::vector<pc::InputEvent>& out) {
    if (d.mode != InputMode::Keys) {
        const bool ended =
            d.mode == InputMode::Paste && d.pasteEndSeen && now - d.lastArrival >= kPasteEndPause;
        if (!ended && now - d.lastArrival < kStringPause) return;
        d.mode = InputMode::Keys;
        d.pasteEndSeen = false;
        d.pending.clear();
        return;
    }
    if (d.pending.empty() || now - d.pendingSince < kEscapeDelay) return;
    if (d.pending.size() == 1 && d.pending[0] == kEsc) emitKey(out, pc::keys::Escape);
    if (d.pending.size() == 2 && d.pending[0] == kEsc && startsString(d.pending[1]))
        if (int k = altKey(static_cast<unsigned char>(d.pending[1]))) emitKey(out, k);
    d.pending.clear();
}

void decodeBytes(InputDecoder& d, std::string_view bytes, InputClock::time_point now,
                 std::vector<pc::InputEvent>& out) {
    decodeTimeout(d, now, out);
    if (!bytes.empty()) d.lastArrival = now;
    d.pending.append(bytes);
    size_t pos = 0;
    while (pos < d.pending.size()) {
        Parsed p = parseNext(d, std::string_view(d.pending).substr(pos), out);
        if (p.step == Step::NeedMore) break;
        pos += p.used;
    }
    d.pending.erase(0, pos);
    if (!d.pending.empty() && !bytes.empty()) d.pendingSince = now;
}

std::optional<std::chrono::milliseconds> decoderWait(const InputDecoder& d,
                                                     InputClock::time_point now) {
    if (d.mode == InputMode::Paste && d.pasteEndSeen) {
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(kPasteEndPause - (now - d.lastArrival));
        return left.count() > 0 ? left : std::chrono::milliseconds(0);
    }
    // What a string or paste leaves pending is dropped, so nobody need wake.
    if (d.pending.empty() || d.mode != InputMode::Keys) return std::nullopt;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(kEscapeDelay - (now - d.pendingSince));
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

} // namespace mql::term
