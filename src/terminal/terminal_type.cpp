#include "terminal/terminal_type.h"

#include <string_view>

// The terminfo library's header defines a macro for every capability name ("lines", "tab",
// "bell"), so it comes last and stays in this one file.
#include <term.h>

namespace rw {
namespace {

struct NamedCapability {
  const char* name;
  NamedKey key;
  unsigned mods;
};

// Keys the PC had: the terminal's string is that key.
constexpr NamedCapability kPcKeys[] = {
    {"kcuu1", NamedKey::kUp, 0},
    {"kcud1", NamedKey::kDown, 0},
    {"kcub1", NamedKey::kLeft, 0},
    {"kcuf1", NamedKey::kRight, 0},
    {"khome", NamedKey::kHome, 0},
    {"kend", NamedKey::kEnd, 0},
    {"kpp", NamedKey::kPgUp, 0},
    {"knp", NamedKey::kPgDn, 0},
    {"kich1", NamedKey::kIns, 0},
    {"kdch1", NamedKey::kDel, 0},
    {"kcbt", NamedKey::kBackTab, 0},
    {"kent", NamedKey::kEnter, 0},
    {"kri", NamedKey::kUp, mod::kShift},
    {"kind", NamedKey::kDown, mod::kShift},
    {"kLFT", NamedKey::kLeft, mod::kShift},
    {"kRIT", NamedKey::kRight, mod::kShift},
    {"kHOM", NamedKey::kHome, mod::kShift},
    {"kEND", NamedKey::kEnd, mod::kShift},
    {"kPRV", NamedKey::kPgUp, mod::kShift},
    {"kNXT", NamedKey::kPgDn, mod::kShift},
    {"kIC", NamedKey::kIns, mod::kShift},
    {"kDC", NamedKey::kDel, mod::kShift},
    {"kf0", NamedKey::kNoPcKey, 0},
};

// Keys the PC never had (its keypad's keys aside, and the mouse, which is no key).
constexpr const char* kOtherKeys[] = {
    "kcan", "ktbc", "kclr", "kclo", "kcmd", "kcpy", "kcrt", "kctab", "kdl1", "krmir",
    "kel",  "ked",  "kext", "kfnd", "khlp", "kil1", "kll",  "kmrk",  "kmsg", "kmov",
    "knxt", "kopn", "kopt", "kprv", "kprt", "krdo", "kref", "krfr",  "krpl", "krst",
    "kres", "ksav", "kslt", "kund", "kspd", "khts", "kCAN", "kCMD",  "kCPY", "kCRT",
    "kDL",  "kEOL", "kEXT", "kFND", "kHLP", "kMSG", "kMOV",
};

// F13 and up by the terminfo convention: twelve keys each of Shift, Ctrl, Ctrl-Shift, Alt and
// Alt-Shift with F1 to F12.
TerminalKey FunctionKey(int n, std::string bytes) {
  constexpr unsigned kGroups[] = {
      0, mod::kShift, mod::kCtrl, mod::kCtrl | mod::kShift, mod::kAlt, mod::kAlt | mod::kShift};
  const int index = (n - 1) % 12;
  return TerminalKey{std::move(bytes), static_cast<NamedKey>(index), kGroups[(n - 1) / 12]};
}

// The entry's string for a capability, if it has one.
std::string StringOf(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// A sequence with numbers in it that the built-in forms read as exactly one key: its numbers
// say which key it is and which modifiers were held ("ESC [ 25 ~", "ESC [ 1 ; 2 P").
bool BuiltInReads(const std::string& bytes) {
  if (bytes.size() < 4 || bytes[0] != '\x1b' || (bytes[1] != '[' && bytes[1] != 'O') ||
      bytes[2] < '0' || bytes[2] > '9') {
    return false;
  }
  KeyDecoder builtIn;
  builtIn.Feed(bytes);
  builtIn.Tick(KeyDecoder::kEscDelay);
  int keys = 0;
  for (; builtIn.HasKey(); builtIn.TakeKey()) ++keys;
  return keys == 1;
}

std::vector<TerminalKey> KeysOfEntry() {
  std::vector<TerminalKey> keys;
  for (int n = 1; n <= 12; ++n) {
    std::string bytes = StringOf(("kf" + std::to_string(n)).c_str());
    if (!bytes.empty()) keys.push_back(FunctionKey(n, std::move(bytes)));
  }
  for (const NamedCapability& cap : kPcKeys) {
    std::string bytes = StringOf(cap.name);
    if (!bytes.empty()) keys.push_back(TerminalKey{std::move(bytes), cap.key, cap.mods});
  }
  for (int n = 13; n <= 63; ++n) {
    std::string bytes = StringOf(("kf" + std::to_string(n)).c_str());
    if (!bytes.empty() && !BuiltInReads(bytes)) keys.push_back(FunctionKey(n, std::move(bytes)));
  }
  for (const char* name : kOtherKeys) {
    std::string bytes = StringOf(name);
    if (!bytes.empty() && !BuiltInReads(bytes)) {
      keys.push_back(TerminalKey{std::move(bytes), NamedKey::kNoPcKey, 0});
    }
  }
  return keys;
}

}  // namespace

TerminalType ReadTerminalType(const std::string& name) {
  TerminalType type;
  if (name.empty()) return type;
  int status = 0;
  // No descriptor: the library need not look at any terminal to read the entry.
  // 0 is the library's OK, which only its curses header names.
  if (setupterm(name.c_str(), -1, &status) != 0) return type;
  TERMINAL* entry = cur_term;
  type.found = true;
  type.placesCursor = !StringOf("cup").empty();
  type.keys = KeysOfEntry();
  del_curterm(entry);
  return type;
}

bool CanDrawOn(const std::string& name, const TerminalType& type) {
  if (name == "dumb") return false;
  return !type.found || type.placesCursor;
}

}  // namespace rw
