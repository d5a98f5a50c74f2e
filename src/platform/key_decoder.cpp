#include "platform/key_decoder.h"

#include <algorithm>

namespace rw {
namespace {

constexpr unsigned char kEsc = 0x1b;

bool IsFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7e; }
bool IsParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3f; }
bool IsIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2f; }

// The cursor and function keys named by the last byte of a sequence, the same in the CSI and
// SS3 forms ("ESC [ A", "ESC O A", "ESC [ 1 ; 5 A", "ESC O P").
std::optional<char> KeyOfFinal(unsigned char final) {
  switch (final) {
    case 'A':
    case 'a':
      return scan::kUp;  // rxvt sends the modified cursor keys in lower case
    case 'B':
    case 'b':
      return scan::kDown;
    case 'C':
    case 'c':
      return scan::kRight;
    case 'D':
    case 'd':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
      return scan::kF1;
    case 'Q':
      return static_cast<char>(scan::kF1 + 1);
    case 'R':
      return static_cast<char>(scan::kF1 + 2);
    case 'S':
      return static_cast<char>(scan::kF1 + 3);
    default:
      return std::nullopt;
  }
}

// The vt220 numbered keys, "ESC [ n ~": rxvt ends the same numbers with ^ $ @ for modifiers.
std::optional<char> KeyOfNumber(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;  // 7 is rxvt's Home
    case 2:
      return scan::kIns;
    case 3:
      return scan::kDel;
    case 4:
    case 8:
      return scan::kEnd;  // 8 is rxvt's End
    case 5:
      return scan::kPgUp;
    case 6:
      return scan::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<char>(scan::kF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<char>(scan::kF1 + 5 + (n - 17));
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return std::nullopt;
  }
}

// The first number of a parameter string ("15;2" gives 15); -1 when there is none.
int FirstNumber(std::string_view params) {
  int n = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = (n < 0 ? 0 : n) * 10 + (c - '0');
    if (n > 1000) return -1;
  }
  return n;
}

bool IsKnownScanCode(unsigned char code) {
  return (code >= 59 && code <= 68) || code == 71 || code == 72 || code == 73 || code == 75 ||
         code == 77 || (code >= 79 && code <= 83) || code == 133 || code == 134;
}

}  // namespace

std::string ExtendedKey(char scanCode) { return std::string{'\0', scanCode}; }

bool IsValidKey(std::string_view key) {
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0' && IsKnownScanCode(static_cast<unsigned char>(key[1]));
}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<unsigned char>(c));
}

void KeyDecoder::Feed(unsigned char byte) {
  silence_ = 0;
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEscape:
      AfterEscape(byte);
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
  if (silence_ >= kEscDelay) Settle();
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
    state_ = State::kEscape;
  } else if (byte >= 0x80) {
    // A typed character beyond ASCII: the game's questions and its number entry know only
    // ASCII, so it reads as one '?', however many bytes its UTF-8 form takes.
    if (byte >= 0xc2 && byte <= 0xdf) {
      utf8Missing_ = 1;
    } else if (byte >= 0xe0 && byte <= 0xef) {
      utf8Missing_ = 2;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
      utf8Missing_ = 3;
    } else {
      Emit("?");
      return;
    }
    Hold(byte);
    state_ = State::kUtf8;
  } else {
    EmitOrdinary(byte);
  }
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

void KeyDecoder::AfterEscape(unsigned char byte) {
  if (byte == '[') {
    Hold(byte);
    state_ = State::kCsi;
  } else if (byte == 'O') {
    Hold(byte);
    state_ = State::kSs3;
  } else {
    // Esc followed at once by a key that starts no sequence: both were pressed.
    Reset();
    Emit("\x1b");
    Ground(byte);
  }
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
    std::optional<char> key;
    if (!isPrivate) {
      if (byte == '~' || byte == '^' || byte == '$' || byte == '@') {
        key = KeyOfNumber(FirstNumber(params));
      } else {
        key = KeyOfFinal(byte);
      }
    }
    Reset();
    if (key) Emit(ExtendedKey(*key));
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
    std::optional<char> key = KeyOfFinal(byte);
    Reset();
    if (key) Emit(ExtendedKey(*key));
    return;
  }
  if (IsParameterByte(byte)) {  // old xterm modifiers: "ESC O 2 P"
    Hold(byte);
    return;
  }
  Reset();
  Ground(byte);
}

void KeyDecoder::InLinuxF(unsigned char byte) {
  if (IsFinalByte(byte)) {
    Reset();
    if (byte >= 'A' && byte <= 'E') Emit(ExtendedKey(static_cast<char>(scan::kF1 + (byte - 'A'))));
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
  if (byte >= 0x80 && byte <= 0xbf) {
    Hold(byte);
    if (--utf8Missing_ == 0) {
      Reset();
      Emit("?");
    }
    return;
  }
  // A broken character: what arrived of it is one '?', and the new byte starts afresh.
  Reset();
  Emit("?");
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
}

void KeyDecoder::Settle() {
  const State state = state_;
  const std::string held = pending_;
  Reset();
  switch (state) {
    case State::kEscape:
      Emit("\x1b");
      break;
    case State::kCsi:
    case State::kSs3:
      // "ESC [" or "ESC O" and then silence: Esc and the key after it (Alt-[ sends this).
      // A longer unfinished sequence is a broken one and types nothing.
      if (held.size() == 2) {
        Emit("\x1b");
        Emit(held.substr(1));
      }
      break;
    case State::kUtf8:
      Emit("?");
      break;
    default:
      break;
  }
}

void KeyDecoder::Emit(std::string key) { keys_.push_back(std::move(key)); }

void KeyDecoder::Reset() {
  state_ = State::kGround;
  pending_.clear();
  utf8Missing_ = 0;
}

}  // namespace rw
