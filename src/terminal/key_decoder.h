#pragma once
// Turns the bytes a terminal sends into the keys of a PC keyboard. It is a pure state machine:
// the host feeds it what each read() gave and tells it how much time passed, so every rule can
// be driven by a table test or a fuzzer without a terminal or a clock.
//
// A key comes out as one byte for an ordinary key, or a zero byte followed by the scan code for
// an extended key (F1 is "\0" ";"). Escape sequences of xterm, vt220 / rxvt and the Linux
// console are understood, with their Shift, Ctrl and Alt, and so are the key strings of the
// terminal's own terminfo entry where the host hands them over; any other sequence is swallowed
// whole so none of its bytes turn into keys.
//
// ESC means three things. Followed in the same read by a key, it is Alt with that key, as
// terminals send it: one extended key, never Esc and then the key. Followed by '[' or 'O' it
// starts a sequence, which may arrive over several reads. Alone, it is the Esc key once about
// 50 ms pass with nothing after it; a key that comes in a later read is a key of its own.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace rw {

// One key string of the terminal's own, as its terminfo entry names it.
struct TerminalKey {
  std::string bytes;  // what the terminal sends; ESC first
  NamedKey key;
  unsigned mods = 0;
};

class KeyDecoder {
 public:
  // Silence after an ESC that makes it the Esc key rather than the start of a sequence.
  static constexpr double kEscDelay = 0.050;
  // The most bytes of one unfinished sequence held; a longer one is dropped to its end.
  static constexpr std::size_t kMaxPending = 16;

  KeyDecoder() = default;
  // With the terminal's own key strings, which win over the built-in forms where both read
  // the same bytes. Strings that do not start with ESC, or are longer than kMaxPending, are
  // left out: a single control byte stays the key it always is (Enter, Backspace).
  explicit KeyDecoder(std::vector<TerminalKey> terminalKeys);

  // Take the bytes of one read from the terminal. Resets the silence counted by Tick.
  void Feed(std::string_view bytes);
  void Feed(unsigned char byte) { Feed(std::string_view(reinterpret_cast<char*>(&byte), 1)); }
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
  enum class State { kGround, kEscape, kTable, kCsi, kSs3, kLinuxF, kDiscard, kUtf8 };
  // Where a held string stands against the terminal's own strings.
  struct TableMatch {
    const TerminalKey* exact = nullptr;
    bool longerMayFollow = false;
  };

  void Take(unsigned char byte, bool sameRead);
  void Ground(unsigned char byte);
  void AfterEscape(unsigned char byte, bool sameRead);
  void InTable(unsigned char byte);
  void InCsi(unsigned char byte);
  void InSs3(unsigned char byte);
  void InLinuxF(unsigned char byte);
  void InDiscard(unsigned char byte);
  void InUtf8(unsigned char byte);

  void StartUtf8(unsigned char byte);

  TableMatch Match(std::string_view bytes) const;
  void FallBack(std::string held, std::vector<bool> sameRead);
  void Hold(unsigned char byte);
  void Settle();
  void EmitNamed(NamedKey key, unsigned mods);
  void EmitCharacter(unsigned char byte, bool alt);
  void EmitOrdinary(unsigned char byte);
  void Emit(std::string key);
  void Reset();

  std::vector<TerminalKey> table_;  // sorted by bytes
  State state_ = State::kGround;
  std::string pending_;         // bytes of the key being read, ESC first
  std::vector<bool> sameRead_;  // for each held byte: it came in the same read as the one before
  bool lastSameRead_ = false;   // the same, for the byte being taken
  bool alt_ = false;            // an ESC came first, in the same read: Alt with this key
  const TerminalKey* tableHit_ = nullptr;  // the longest of them the held bytes matched
  std::size_t tableHitLength_ = 0;
  int utf8Missing_ = 0;  // continuation bytes still expected
  double silence_ = 0;   // seconds since the last byte
  std::deque<std::string> keys_;
};

}  // namespace rw
