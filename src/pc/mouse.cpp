// The mouse driver model over the backend's reports.
#include "pc/mouse.hpp"

#include <algorithm>

#include "pc/input_state.hpp"

namespace mql::pc {

namespace detail {

// Turns the 1-based cell into driver units, so column 80 gives x = 632 and row 25 gives y = 192,
// then holds them within the ranges the program set.
bool applyMouse(const MouseReport& m) {
    auto& mm = g_input.mouse;
    mm.x = std::clamp((m.col - 1) * 8, mm.xMin, mm.xMax);
    mm.y = std::clamp((m.row - 1) * 8, mm.yMin, mm.yMax);
    // Notches add up between reads and stop at the limits of a signed byte, so function 3 can pack
    // them without a wrap to the other direction.
    mm.wheel = std::clamp(mm.wheel + m.wheel, -128, 127);
    // Compared before the new state is stored; movement or the wheel alone doesn't count as a
    // change.
    bool changed = m.left != mm.left || m.right != mm.right;
    mm.left = m.left;
    mm.right = m.right;
    return changed;
}

} // namespace detail

using detail::g_input;
using detail::MouseModel;
using detail::pump;

void mouseInterrupt(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    auto& m = g_input.mouse;
    switch (ax) {
    case 0: {
        // The backend says whether there is one (MARQLAB_NOMOUSE is its to read).
        const bool present = backend().hasMouse();
        // Resets position, buttons, wheel and both ranges. It also clears present, which is why
        // that is put back on the next line.
        m = MouseModel{};
        m.present = present;
        ax = present ? -1 : 0;
        bx = present ? 2 : 0;
        break;
    }
    case 3:
        if (m.present) pump(std::chrono::milliseconds(0));
        // The cast through uint8_t keeps the sign bits out of the shift: left button down with
        // wheel -1 gives 0xFF01.
        bx = static_cast<int16_t>((m.left ? 1 : 0) | (m.right ? 2 : 0) |
                                  (static_cast<uint8_t>(static_cast<int8_t>(m.wheel)) << 8));
        m.wheel = 0;
        cx = static_cast<int16_t>(m.x);
        dx = static_cast<int16_t>(m.y);
        break;
    case 7:
        // The limits are accepted in either order, and the position moves into the new range at
        // once rather than at the next report.
        m.xMin = std::min(cx, dx);
        m.xMax = std::max(cx, dx);
        m.x = std::clamp(m.x, m.xMin, m.xMax);
        break;
    case 8:
        m.yMin = std::min(cx, dx);
        m.yMax = std::max(cx, dx);
        m.y = std::clamp(m.y, m.yMin, m.yMax);
        break;
    default: break;
    }
}

} // namespace mql::pc
