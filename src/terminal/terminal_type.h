#pragma once
// What the terminfo database says of the terminal named by TERM: whether it can place the
// cursor, and the strings its keys send.

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace rw {

struct TerminalType {
  bool found = false;         // the database has an entry of that name
  bool placesCursor = false;  // the entry can move the cursor to a row and column
  // The keys the entry names, as the PC's keys. Where the entry gives a key the PC had (F1 to
  // F12, the cursor and editing keys, Shift-Tab, the keypad's Enter), its string is that key,
  // whatever the built-in forms would read. The other keys (F13 and up, Help, Find) keep their
  // built-in reading where their string carries numbers the built-in forms read ("ESC [ 25 ~"
  // is Shift-F3 on the Linux console, rxvt and putty, whatever number the entry gives it);
  // otherwise F13 to F63 are read as the terminfo convention has them (Shift, Ctrl,
  // Ctrl-Shift, Alt, Alt-Shift with F1 to F12) and the rest as keys the PC never had. The
  // keypad's own keys are left to the built-in forms, which read its digits.
  std::vector<TerminalKey> keys;
};

// The database's entry for `name`; nothing found for an empty name or one it does not have.
// Reads the database through the terminfo library, so TERMINFO and TERMINFO_DIRS count.
TerminalType ReadTerminalType(const std::string& name);

// Whether the game can be drawn on a terminal of that type: not on a "dumb" one, nor on one
// whose entry cannot place the cursor. A type without an entry gets the benefit of the doubt.
bool CanDrawOn(const std::string& name, const TerminalType& type);

}  // namespace rw
