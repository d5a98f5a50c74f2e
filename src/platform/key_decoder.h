#pragma once
// Turns the bytes a terminal sends into the keys of a PC keyboard. It is a pure state machine:
// the host feeds it what read() gave and tells it how much time passed, so every rule can be
// driven by a table test or a fuzzer without a terminal or a clock.
//
// A key comes out as one byte for an ordinary key, or a zero byte followed by the scan code for
// an extended key (F1 is "\0" ";"). Escape sequences of xterm, vt220 / rxvt and the Linux
// console are understood; any other sequence is swallowed whole so none of its bytes turn into
// keys. A lone Esc is told from the start of a sequence by time: it is a key only once about
// 50 ms pass with nothing after it.

#include <cstddef>
#include <deque>
#include <optional>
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
}  // namespace scan

// The two-byte key of an extended key.
std::string ExtendedKey(char scanCode);
// True for what the decoder may yield: one non-zero byte, or zero and a known scan code.
bool IsValidKey(std::string_view key);

class KeyDecoder {
 public:
  // Silence after an ESC that makes it the Esc key rather than the start of a sequence.
  static constexpr double kEscDelay = 0.050;
  // The most bytes of one unfinished sequence held; a longer one is dropped to its end.
  static constexpr std::size_t kMaxPending = 16;

  // Take bytes as read from the terminal. Resets the silence counted by Tick.
  void Feed(std::string_view bytes);
  void Feed(unsigned char byte);
  // Time passed with no byte received. Completes a lone Esc, or drops a broken sequence, once
  // the silence reaches kEscDelay.
  void Tick(double seconds);
  // How much more silence would settle what is held; nothing when nothing is held. The host
  // polls no longer than this before calling Tick.
  std::optional<double> SecondsUntilSettled() const;

  bool HasKey() const { return !keys_.empty(); }
  // The oldest decoded key; call only when HasKey().
  std::string TakeKey();

  std::size_t PendingBytes() const { return pending_.size(); }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxF, kDiscard, kUtf8 };

  void Ground(unsigned char byte);
  void AfterEscape(unsigned char byte);
  void InCsi(unsigned char byte);
  void InSs3(unsigned char byte);
  void InLinuxF(unsigned char byte);
  void InDiscard(unsigned char byte);
  void InUtf8(unsigned char byte);
  void Hold(unsigned char byte);
  void Settle();
  void Emit(std::string key);
  void EmitOrdinary(unsigned char byte);
  void Reset();

  State state_ = State::kGround;
  std::string pending_;  // bytes of the sequence being read, ESC first
  int utf8Missing_ = 0;  // continuation bytes still expected
  double silence_ = 0;   // seconds since the last byte
  std::deque<std::string> keys_;
};

}  // namespace rw
