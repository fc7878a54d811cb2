#include "term/terminal_keys.hpp"

#include "pc/keyboard.hpp"

namespace mql::term {

namespace keytables {

namespace {

// The scan codes in NamedKey order: plain, Shift, Ctrl, Alt.
struct ScanRow {
    int plain, shift, ctrl, alt;
};

constexpr ScanRow kNav[] = {
    {71, 71, 119, 151}, // Home
    {72, 72, 141, 152}, // Up
    {73, 73, 132, 153}, // PgUp
    {75, 75, 115, 155}, // Left
    {77, 77, 116, 157}, // Right
    {79, 79, 117, 159}, // End
    {80, 80, 145, 160}, // Down
    {81, 81, 118, 161}, // PgDn
    {82, 82, 146, 162}, // Ins
    {83, 83, 147, 163}, // Del
};

} // namespace

int biosKey(int named, int modifier) {
    int bits = modifier > 1 ? modifier - 1 : 0;
    ScanRow row{};
    if (named < F1) {
        row = kNav[named];
    } else {
        int n = named - F1 + 1;
        if (n <= 10)
            row = {58 + n, 83 + n, 93 + n, 103 + n};
        else
            row = {122 + n, 124 + n, 126 + n, 128 + n}; // F11 133..., F12 134...
    }
    if (bits & 4) return pc::ext(row.ctrl);
    if (bits & 2) return pc::ext(row.alt);
    if (bits & 1) return pc::ext(row.shift);
    return pc::ext(row.plain);
}

// "ESC [ n ~": the numbers of xterm, the Linux console and rxvt.
int tildeKey(int n) {
    switch (n) {
    case 1:
    case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4:
    case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return F1 + n - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return F1 + 5 + n - 17;
    case 23:
    case 24: return F1 + 10 + n - 23;
    default: return -1;
    }
}

// Final letters shared by "ESC [" and "ESC O".
int letterKey(char c) {
    switch (c) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return F1 + (c - 'P');
    default: return -1;
    }
}

int plainKey(unsigned char c) {
    if (c == 0x7f) return pc::keys::Backspace; // what most terminals send for Backspace
    if (c == 0) return pc::ext(3);             // Ctrl+Space / Ctrl+@
    return c;
}

} // namespace keytables

int altKey(unsigned char c) {
    // Row by row as on the keyboard; the shifted symbol gives the same code.
    static constexpr struct {
        char key, shifted;
        int scan;
    } kAlt[] = {
        {'q', 'Q', 16},  {'w', 'W', 17},  {'e', 'E', 18},  {'r', 'R', 19},  {'t', 'T', 20},
        {'y', 'Y', 21},  {'u', 'U', 22},  {'i', 'I', 23},  {'o', 'O', 24},  {'p', 'P', 25},
        {'[', '{', 26},  {']', '}', 27},  {'a', 'A', 30},  {'s', 'S', 31},  {'d', 'D', 32},
        {'f', 'F', 33},  {'g', 'G', 34},  {'h', 'H', 35},  {'j', 'J', 36},  {'k', 'K', 37},
        {'l', 'L', 38},  {';', ':', 39},  {'\'', '"', 40}, {'`', '~', 41},  {'\\', '|', 43},
        {'z', 'Z', 44},  {'x', 'X', 45},  {'c', 'C', 46},  {'v', 'V', 47},  {'b', 'B', 48},
        {'n', 'N', 49},  {'m', 'M', 50},  {',', '<', 51},  {'.', '>', 52},  {'/', '?', 53},
        {'1', '!', 120}, {'2', '@', 121}, {'3', '#', 122}, {'4', '$', 123}, {'5', '%', 124},
        {'6', '^', 125}, {'7', '&', 126}, {'8', '*', 127}, {'9', '(', 128}, {'0', ')', 129},
        {'-', '_', 130}, {'=', '+', 131},
    };
    for (const auto& a : kAlt)
        if (c == static_cast<unsigned char>(a.key) || c == static_cast<unsigned char>(a.shifted))
            return pc::ext(a.scan);
    switch (c) {
    case 0x7f:
    case 0x08: return pc::ext(14);  // Alt+Backspace
    case 0x0d: return pc::ext(28);  // Alt+Enter
    case 0x09: return pc::ext(165); // Alt+Tab
    default: return 0;
    }
}

} // namespace mql::term
