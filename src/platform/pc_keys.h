#pragma once
// The keys of a PC keyboard as its BIOS reports them: an ordinary key is its character, an
// extended key is a zero byte and a scan code. A terminal names the same keys with escape
// sequences and modifier numbers; these tables turn a key and its modifiers into the bytes the
// PC would have given, so a program made for the PC sees exactly what it saw there.

#include <cstdint>
#include <string>
#include <string_view>

namespace rw {

// Scan codes of the extended keys the game may see.
namespace scan {
inline constexpr char kF1 = 59;  // F2 .. F10 follow on: 60 .. 68
inline constexpr char kF11 = static_cast<char>(133);
inline constexpr char kF12 = static_cast<char>(134);
inline constexpr char kHome = 71;
inline constexpr char kUp = 72;
inline constexpr char kPgUp = 73;
inline constexpr char kLeft = 75;
inline constexpr char kRight = 77;
inline constexpr char kEnd = 79;
inline constexpr char kDown = 80;
inline constexpr char kPgDn = 81;
inline constexpr char kIns = 82;
inline constexpr char kDel = 83;
inline constexpr char kShiftTab = 15;
// A key the PC keyboard never had (F13 and up, Help, Alt with a character beyond ASCII): still
// one extended key, so it answers no question, but no code the PC gave means it.
inline constexpr char kNoPcKey = static_cast<char>(255);
}  // namespace scan

// The keys a terminal may name that are more than one character.
enum class NamedKey : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kBackTab,  // Shift-Tab
  kEnter,    // the keypad's Enter
  kNoPcKey,
};

// Modifiers as the bits of xterm's modifier number less one.
namespace mod {
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kCtrl = 4;
inline constexpr unsigned kMeta = 8;  // read as Alt: a PC keyboard has no other
}  // namespace mod

inline std::string ExtendedKey(char scanCode) { return std::string{'\0', scanCode}; }

namespace pc_detail {

// Plain, Shift, Ctrl and Alt codes of each named key, in NamedKey's order.
struct Codes {
  uint8_t plain, shift, ctrl, alt;
};
// clang-format off
inline constexpr Codes kNamedCodes[] = {
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152},   // Up: Shift leaves the cursor keys as they are
    {80, 80, 145, 160},   // Down
    {75, 75, 115, 155},   // Left
    {77, 77, 116, 157},   // Right
    {71, 71, 119, 151},   // Home
    {79, 79, 117, 159},   // End
    {73, 73, 132, 153},   // PgUp
    {81, 81, 118, 161},   // PgDn
    {82, 82, 146, 162},   // Ins
    {83, 83, 147, 163},   // Del
    {15, 15, 148, 165},   // Shift-Tab; with Ctrl or Alt, the PC's Ctrl-Tab and Alt-Tab
};
// clang-format on

// Alt with each printable ASCII character from '!' on, by the key that carries it on a US
// keyboard (the PC gives Alt-1 for Alt-Shift-1); 0 where that key has no Alt code.
inline constexpr const char kAltRow[] = "QWERTYUIOP[]";      // 16 .. 27
inline constexpr const char kAltHomeRow[] = "ASDFGHJKL;'`";  // 30 .. 41
inline constexpr const char kAltLowRow[] = "\\ZXCVBNM,./";   // 43 .. 53
inline constexpr const char kAltDigits[] = "1234567890-=";   // 120 .. 131
inline constexpr const char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
inline constexpr const char kUnshifted[] = "1234567890-=[];'`\\,./";

inline int IndexIn(const char* row, char c) {
  for (int i = 0; row[i] != '\0'; ++i) {
    if (row[i] == c) return i;
  }
  return -1;
}

}  // namespace pc_detail

// The PC's bytes for a named key with modifiers. Alt wins over Ctrl, and Ctrl over Shift, as on
// the PC, where only one of them names the key.
inline std::string PcKeyBytes(NamedKey key, unsigned mods) {
  if (mods & mod::kMeta) mods |= mod::kAlt;
  if (key == NamedKey::kNoPcKey) return ExtendedKey(scan::kNoPcKey);
  if (key == NamedKey::kEnter) return (mods & mod::kAlt) ? ExtendedKey(28) : "\r";
  const pc_detail::Codes& codes = pc_detail::kNamedCodes[static_cast<int>(key)];
  const uint8_t code = (mods & mod::kAlt)     ? codes.alt
                       : (mods & mod::kCtrl)  ? codes.ctrl
                       : (mods & mod::kShift) ? codes.shift
                                              : codes.plain;
  return ExtendedKey(static_cast<char>(code));
}

// The PC's bytes for Alt with one byte a terminal sends after ESC: Alt-Y is 0 21 whatever the
// case, Alt-Enter 0 28. A byte with no Alt code on the PC is a key the PC never had.
inline std::string AltKeyBytes(unsigned char byte) {
  using namespace pc_detail;
  switch (byte) {
    case 27:
      return ExtendedKey(1);
    case 8:
    case 127:
      return ExtendedKey(14);
    case 9:
      return ExtendedKey(static_cast<char>(165));
    case 10:
    case 13:
      return ExtendedKey(28);
    default:
      break;
  }
  char c = static_cast<char>(byte);
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (const int shifted = IndexIn(kShifted, c); shifted >= 0) c = kUnshifted[shifted];
  if (byte < 0x21 || byte > 0x7e) return ExtendedKey(scan::kNoPcKey);
  if (const int i = IndexIn(kAltRow, c); i >= 0) return ExtendedKey(static_cast<char>(16 + i));
  if (const int i = IndexIn(kAltHomeRow, c); i >= 0) return ExtendedKey(static_cast<char>(30 + i));
  if (const int i = IndexIn(kAltLowRow, c); i >= 0) return ExtendedKey(static_cast<char>(43 + i));
  if (const int i = IndexIn(kAltDigits, c); i >= 0) return ExtendedKey(static_cast<char>(120 + i));
  return ExtendedKey(scan::kNoPcKey);
}

// True for a scan code that the tables above can give.
inline bool IsKnownScanCode(unsigned char code) {
  static const bool* known = [] {
    static bool table[256] = {};
    for (const pc_detail::Codes& c : pc_detail::kNamedCodes) {
      table[c.plain] = table[c.shift] = table[c.ctrl] = table[c.alt] = true;
    }
    for (unsigned char b = 0; b < 0x80; ++b) {
      table[static_cast<unsigned char>(AltKeyBytes(b)[1])] = true;
    }
    table[28] = true;
    return table;
  }();
  return known[code];
}

// True for a key a PC keyboard can give: one non-zero byte, or zero and a known scan code.
inline bool IsValidKey(std::string_view key) {
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0' && IsKnownScanCode(static_cast<unsigned char>(key[1]));
}

}  // namespace rw
