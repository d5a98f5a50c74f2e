#include "terminal/key_decoder.h"

#include <algorithm>

namespace rw {
namespace {

constexpr unsigned char kEsc = 0x1b;

bool IsFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7e; }
bool IsParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3f; }
bool IsIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2f; }

// The cursor and function keys named by the last byte of a sequence, the same in the CSI and
// SS3 forms ("ESC [ A", "ESC O A", "ESC [ 1 ; 5 A", "ESC O P").
std::optional<NamedKey> KeyOfFinal(unsigned char final) {
  switch (final) {
    case 'A':
      return NamedKey::kUp;
    case 'B':
      return NamedKey::kDown;
    case 'C':
      return NamedKey::kRight;
    case 'D':
      return NamedKey::kLeft;
    case 'H':
      return NamedKey::kHome;
    case 'F':
      return NamedKey::kEnd;
    case 'P':
      return NamedKey::kF1;
    case 'Q':
      return NamedKey::kF2;
    case 'R':
      return NamedKey::kF3;
    case 'S':
      return NamedKey::kF4;
    case 'Z':
      return NamedKey::kBackTab;
    default:
      return std::nullopt;
  }
}

// rxvt's cursor keys in lower case: Shift after CSI ("ESC [ a"), Ctrl after SS3 ("ESC O a").
std::optional<NamedKey> KeyOfLowerFinal(unsigned char final) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return KeyOfFinal(static_cast<unsigned char>(final - 'a' + 'A'));
}

struct Numbered {
  NamedKey key;
  unsigned mods;
};

// The vt220 numbered keys, "ESC [ n ~": rxvt ends the same numbers with ^ $ @ for modifiers.
// From 25 on they are what the Linux console, rxvt and putty send for Shift with F3 to F10
// (a vt220's F13 to F20).
std::optional<Numbered> KeyOfNumber(int n) {
  switch (n) {
    case 1:
    case 7:
      return Numbered{NamedKey::kHome, 0};  // 7 is rxvt's Home
    case 2:
      return Numbered{NamedKey::kIns, 0};
    case 3:
      return Numbered{NamedKey::kDel, 0};
    case 4:
    case 8:
      return Numbered{NamedKey::kEnd, 0};  // 8 is rxvt's End
    case 5:
      return Numbered{NamedKey::kPgUp, 0};
    case 6:
      return Numbered{NamedKey::kPgDn, 0};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Numbered{static_cast<NamedKey>(n - 11), 0};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Numbered{static_cast<NamedKey>(5 + n - 17), 0};
    case 23:
      return Numbered{NamedKey::kF11, 0};
    case 24:
      return Numbered{NamedKey::kF12, 0};
    case 25:
    case 26:
      return Numbered{static_cast<NamedKey>(2 + n - 25), mod::kShift};
    case 28:
    case 29:
      return Numbered{static_cast<NamedKey>(4 + n - 28), mod::kShift};
    case 31:
    case 32:
    case 33:
    case 34:
      return Numbered{static_cast<NamedKey>(6 + n - 31), mod::kShift};
    default:
      return std::nullopt;
  }
}

// The keypad in application mode, "ESC O p" for 0 and so on: the characters on its keys.
std::optional<unsigned char> KeypadCharacter(unsigned char final) {
  if (final >= 'p' && final <= 'y') return static_cast<unsigned char>('0' + (final - 'p'));
  switch (final) {
    case 'M':
      return '\r';
    case 'X':
      return '=';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    default:
      return std::nullopt;
  }
}

// The numbers of a parameter string: "15;2" gives 15 and 2, a number left out is -1. Anything
// but digits and semicolons makes it one no key is read from.
struct Params {
  int first = -1;
  int second = -1;
  int count = 0;
  bool readable = true;
};

Params ReadParams(std::string_view text) {
  Params params;
  int value = -1;
  auto store = [&] {
    if (params.count == 0) params.first = value;
    if (params.count == 1) params.second = value;
    ++params.count;
    value = -1;
  };
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 10000);
    } else if (c == ';') {
      store();
    } else {
      params.readable = false;
    }
  }
  if (!text.empty()) store();
  return params;
}

// xterm's modifier number: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
unsigned ModsOf(int number) {
  return number >= 2 && number <= 16 ? static_cast<unsigned>(number - 1) : 0;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<TerminalKey> terminalKeys) {
  for (TerminalKey& key : terminalKeys) {
    const std::string& bytes = key.bytes;
    const bool introducerOnly = bytes == "\x1b[" || bytes == "\x1bO";
    if (bytes.size() < 2 || bytes.size() > kMaxPending || bytes[0] != '\x1b' || introducerOnly) {
      continue;
    }
    table_.push_back(std::move(key));
  }
  // Where one string is named twice, the first name given wins.
  std::stable_sort(table_.begin(), table_.end(),
                   [](const TerminalKey& a, const TerminalKey& b) { return a.bytes < b.bytes; });
  table_.erase(
      std::unique(table_.begin(), table_.end(),
                  [](const TerminalKey& a, const TerminalKey& b) { return a.bytes == b.bytes; }),
      table_.end());
}

void KeyDecoder::Feed(std::string_view bytes) {
  silence_ = 0;
  for (size_t i = 0; i < bytes.size(); ++i) Take(static_cast<unsigned char>(bytes[i]), i > 0);
}

void KeyDecoder::Take(unsigned char byte, bool sameRead) {
  lastSameRead_ = sameRead;
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEscape:
      AfterEscape(byte, sameRead);
      break;
    case State::kTable:
      InTable(byte);
      break;
    case State::kCsi:
      InCsi(byte);
      break;
    case State::kSs3:
      InSs3(byte);
      break;
    case State::kLinuxF:
      InLinuxF(byte);
      break;
    case State::kDiscard:
      InDiscard(byte);
      break;
    case State::kUtf8:
      InUtf8(byte);
      break;
  }
}

void KeyDecoder::Tick(double seconds) {
  if (state_ == State::kGround) return;
  silence_ += seconds;
  if (silence_ < kEscDelay) return;
  // Each settling takes at least one held byte off, so this ends.
  while (state_ != State::kGround) Settle();
}

std::optional<double> KeyDecoder::SecondsUntilSettled() const {
  if (state_ == State::kGround) return std::nullopt;
  return std::max(0.0, kEscDelay - silence_);
}

std::string KeyDecoder::TakeKey() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::Ground(unsigned char byte) {
  if (byte == kEsc) {
    Hold(byte);
    state_ = table_.empty() ? State::kEscape : State::kTable;
  } else if (byte >= 0x80) {
    StartUtf8(byte);
  } else {
    EmitOrdinary(byte);
  }
}

// A typed character beyond ASCII: the game's questions and its number entry know only ASCII,
// so it reads as one '?', however many bytes its UTF-8 form takes.
void KeyDecoder::StartUtf8(unsigned char byte) {
  if (byte >= 0xc2 && byte <= 0xdf) {
    utf8Missing_ = 1;
  } else if (byte >= 0xe0 && byte <= 0xef) {
    utf8Missing_ = 2;
  } else if (byte >= 0xf0 && byte <= 0xf4) {
    utf8Missing_ = 3;
  } else {
    const bool alt = alt_;
    Reset();
    Emit(alt ? ExtendedKey(scan::kNoPcKey) : "?");
    return;
  }
  Hold(byte);
  state_ = State::kUtf8;
}

void KeyDecoder::EmitOrdinary(unsigned char byte) {
  switch (byte) {
    case 0:
      return;  // Ctrl-Space: a lone zero would look like half an extended key
    case 8:
    case 127:
      Emit("\b");
      return;
    case 10:
    case 13:
      Emit("\r");
      return;
    default:
      Emit(std::string(1, static_cast<char>(byte)));
  }
}

void KeyDecoder::EmitCharacter(unsigned char byte, bool alt) {
  if (alt) {
    Emit(AltKeyBytes(byte));
  } else {
    EmitOrdinary(byte);
  }
}

void KeyDecoder::EmitNamed(NamedKey key, unsigned mods) { Emit(PcKeyBytes(key, mods)); }

void KeyDecoder::AfterEscape(unsigned char byte, bool sameRead) {
  if (byte == '[' || byte == 'O') {
    Hold(byte);
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    return;
  }
  const bool alt = alt_;
  if (byte == kEsc && sameRead && !alt) {
    // ESC ESC: Alt with whatever the second ESC starts (Alt-Right is ESC ESC [ C), or Alt-Esc.
    alt_ = true;
    if (!table_.empty()) {
      pending_.clear();
      sameRead_.clear();
      Hold(byte);
      state_ = State::kTable;
    }
    return;
  }
  if (!sameRead || alt) {
    // The Esc key, with a key of its own typed after it; or Alt-Esc and then a key.
    Reset();
    Emit(alt ? AltKeyBytes(kEsc) : "\x1b");
    Ground(byte);
    return;
  }
  // ESC and a key in one read: Alt with that key.
  if (byte >= 0x80) {
    pending_.clear();
    sameRead_.clear();
    alt_ = true;
    StartUtf8(byte);
    return;
  }
  Reset();
  Emit(AltKeyBytes(byte));
}

// The held bytes so far begin one of the terminal's own strings, or are one.
void KeyDecoder::InTable(unsigned char byte) {
  std::string held = pending_;
  held.push_back(static_cast<char>(byte));
  const TableMatch match = Match(held);
  if (match.longerMayFollow && held.size() < kMaxPending) {
    Hold(byte);
    if (match.exact) {
      tableHit_ = match.exact;
      tableHitLength_ = held.size();
    }
    return;
  }
  if (match.exact) {
    const TerminalKey& key = *match.exact;
    const bool alt = alt_;
    Reset();
    EmitNamed(key.key, key.mods | (alt ? mod::kAlt : 0));
    return;
  }
  // None of the terminal's strings: the built-in forms read what was held.
  std::vector<bool> sameRead = sameRead_;
  sameRead.push_back(lastSameRead_);
  FallBack(std::move(held), std::move(sameRead));
}

// Bytes held for the terminal's strings that none of them took whole: the longest string they
// matched is the key, and what follows it is read again; with no match, the built-in forms
// read them all.
void KeyDecoder::FallBack(std::string held, std::vector<bool> sameRead) {
  const bool alt = alt_;
  const TerminalKey* hit = tableHit_;
  const size_t hitLength = tableHitLength_;
  Reset();
  if (!hit) {
    state_ = State::kEscape;
    alt_ = alt;
    Hold(static_cast<unsigned char>(held[0]));
    for (size_t i = 1; i < held.size(); ++i) Take(static_cast<unsigned char>(held[i]), sameRead[i]);
    return;
  }
  EmitNamed(hit->key, hit->mods | (alt ? mod::kAlt : 0));
  for (size_t i = hitLength; i < held.size(); ++i) {
    Take(static_cast<unsigned char>(held[i]), sameRead[i]);
  }
}

KeyDecoder::TableMatch KeyDecoder::Match(std::string_view bytes) const {
  TableMatch match;
  auto at = std::lower_bound(table_.begin(), table_.end(), bytes,
                             [](const TerminalKey& k, std::string_view b) { return k.bytes < b; });
  if (at != table_.end() && at->bytes == bytes) {
    match.exact = &*at;
    ++at;
  }
  // Every string that begins with these bytes sorts right after them.
  match.longerMayFollow = at != table_.end() && at->bytes.size() > bytes.size() &&
                          std::string_view(at->bytes).substr(0, bytes.size()) == bytes;
  return match;
}

void KeyDecoder::InCsi(unsigned char byte) {
  if (byte == '[' && pending_.size() == 2) {
    Hold(byte);
    state_ = State::kLinuxF;
    return;
  }
  // rxvt ends its modified keys with '$', which is otherwise an intermediate byte.
  if (IsFinalByte(byte) || byte == '$') {
    std::string_view params(pending_);
    params.remove_prefix(2);
    const bool isPrivate = !params.empty() && params[0] >= '<' && params[0] <= '?';
    const Params numbers = ReadParams(params);
    unsigned mods = (alt_ ? mod::kAlt : 0) | ModsOf(numbers.second);
    std::optional<NamedKey> key;
    if (!isPrivate && numbers.readable) {
      if (byte == '~' || byte == '^' || byte == '$' || byte == '@') {
        if (const std::optional<Numbered> numbered = KeyOfNumber(numbers.first)) {
          key = numbered->key;
          mods |= numbered->mods;
          if (byte == '^' || byte == '@') mods |= mod::kCtrl;
          if (byte == '$' || byte == '@') mods |= mod::kShift;
        }
      } else if ((key = KeyOfLowerFinal(byte))) {
        mods |= mod::kShift;
      } else {
        key = KeyOfFinal(byte);
      }
    }
    Reset();
    if (key) EmitNamed(*key, mods);
    return;
  }
  if (IsParameterByte(byte) || IsIntermediateByte(byte)) {
    Hold(byte);
    return;
  }
  // A control byte breaks the sequence off; the byte itself is still a key.
  Reset();
  Ground(byte);
}

void KeyDecoder::InSs3(unsigned char byte) {
  if (IsFinalByte(byte)) {
    std::string_view params(pending_);
    params.remove_prefix(2);
    const Params numbers = ReadParams(params);
    // Old xterm and konsole put the modifier alone ("ESC O 2 P"), GNOME after a 1 ("ESC O 1;2 P").
    unsigned mods = ModsOf(numbers.count == 1 ? numbers.first : numbers.second);
    const bool alt = alt_;
    if (alt) mods |= mod::kAlt;
    std::optional<NamedKey> key;
    std::optional<unsigned char> keypad;
    if (numbers.readable) {
      if ((key = KeyOfLowerFinal(byte))) {
        mods |= mod::kCtrl;
      } else if (!(key = KeyOfFinal(byte))) {
        keypad = KeypadCharacter(byte);
      }
    }
    Reset();
    if (key) EmitNamed(*key, mods);
    if (keypad) EmitCharacter(*keypad, alt);
    return;
  }
  if (IsParameterByte(byte)) {
    Hold(byte);
    return;
  }
  Reset();
  Ground(byte);
}

void KeyDecoder::InLinuxF(unsigned char byte) {
  if (IsFinalByte(byte)) {
    const unsigned mods = alt_ ? mod::kAlt : 0;
    Reset();
    if (byte >= 'A' && byte <= 'E') EmitNamed(static_cast<NamedKey>(byte - 'A'), mods);
    return;
  }
  Reset();
  Ground(byte);
}

void KeyDecoder::InDiscard(unsigned char byte) {
  if (IsParameterByte(byte) || IsIntermediateByte(byte)) return;
  state_ = State::kGround;
  if (!IsFinalByte(byte)) Ground(byte);
}

void KeyDecoder::InUtf8(unsigned char byte) {
  const bool alt = alt_;
  const std::string question = alt ? ExtendedKey(scan::kNoPcKey) : "?";
  if (byte >= 0x80 && byte <= 0xbf) {
    Hold(byte);
    if (--utf8Missing_ == 0) {
      Reset();
      Emit(question);
    }
    return;
  }
  // A broken character: what arrived of it is one key, and the new byte starts afresh.
  Reset();
  Emit(question);
  Ground(byte);
}

void KeyDecoder::Hold(unsigned char byte) {
  if (pending_.size() >= kMaxPending) {
    // A runaway sequence: drop what is held and skip the rest of it up to its final byte.
    Reset();
    state_ = State::kDiscard;
    return;
  }
  pending_.push_back(static_cast<char>(byte));
  sameRead_.push_back(lastSameRead_);
}

void KeyDecoder::Settle() {
  const State state = state_;
  const std::string held = pending_;
  const std::vector<bool> sameRead = sameRead_;
  const bool alt = alt_;
  switch (state) {
    case State::kTable:
      // Held for the terminal's strings, and none came whole.
      FallBack(held, sameRead);
      return;
    case State::kEscape:
      Reset();
      Emit(alt ? AltKeyBytes(kEsc) : "\x1b");
      return;
    case State::kCsi:
    case State::kSs3:
      Reset();
      // "ESC [" or "ESC O" and then silence: Alt with the key where both came in one read,
      // else Esc and a key typed after it. A longer unfinished sequence is a broken one and
      // types nothing.
      if (held.size() == 2) {
        const unsigned char second = static_cast<unsigned char>(held[1]);
        if (sameRead[1]) {
          Emit(AltKeyBytes(second));
        } else {
          Emit(alt ? AltKeyBytes(kEsc) : "\x1b");
          EmitOrdinary(second);
        }
      }
      return;
    case State::kUtf8:
      Reset();
      Emit(alt ? ExtendedKey(scan::kNoPcKey) : "?");
      return;
    default:
      Reset();
      return;
  }
}

void KeyDecoder::Emit(std::string key) { keys_.push_back(std::move(key)); }

void KeyDecoder::Reset() {
  state_ = State::kGround;
  pending_.clear();
  sameRead_.clear();
  alt_ = false;
  tableHit_ = nullptr;
  tableHitLength_ = 0;
  utf8Missing_ = 0;
}

}  // namespace rw
