// The keys a terminal sends, as the PC keyboard's BIOS codes: the tables
// the input decoder looks its sequences up in.
#pragma once

namespace mql::term {

namespace keytables {

// The keys a terminal sends as sequences, with the enhanced keyboard's
// scan codes: plain, Shift, Ctrl, Alt.
enum NamedKey { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del, F1 };

// named: NamedKey, or F1 + n - 1 for Fn. modifier: xterm's parameter
// (1 + bits: 1 Shift, 2 Alt, 4 Ctrl), 0 or 1 when none.
int biosKey(int named, int modifier);
// "ESC [ n ~" (the numbers of xterm, the Linux console and rxvt): the
// NamedKey, or -1 when n names none.
int tildeKey(int n);
// Final letters shared by "ESC [" and "ESC O": the NamedKey, or -1.
int letterKey(char c);
// The key of a byte sent on its own.
int plainKey(unsigned char c);

} // namespace keytables

// The BIOS code of Alt with a key the terminal sent after Escape; 0 when the
// PC keyboard has no such combination.
int altKey(unsigned char c);

} // namespace mql::term
