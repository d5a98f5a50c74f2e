#pragma once
// A replay: what one run of the game took from the world, written down so the run can be played
// again exactly. The game is deterministic but for its seeds and its keys, so those are what a
// replay holds, each with its time since the start:
//
//   rigwain replay 1
//   tail /D1
//   seed 0 13:45:10
//   key 8120 n 5c1e9a02d4b7f316
//   size 9003 80 24
//   key 9911 #13 0d41f7c2a9e35b88
//   file 9915 rigwain.cfg whole 2e2f6375650d0a
//   save 12007 rigwain.cfg ok
//
// The first line names the format and its version; the second is the command tail the game
// read (its "/D" sets the recorded pace). Then, in the order the game took them: a seed as the
// time of day it was drawn from, a key with the fingerprint of the screen it answered, and the
// window's size where it changed, and what the game read of its own files (none, the whole file,
// or its start cut to what the game asked for, the bytes in hexadecimal, "-" for none at all)
// and whether a save of one worked. A key is its character where that is printable ASCII (not
// '#'), else '#' and its code, and an extended key '#0:' and its scan code. Times are whole
// milliseconds. Each line is written whole as the game goes, so a run that ends in a crash is
// kept up to its last key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/screen_image.h"

namespace rw {

inline constexpr int kReplayVersion = 1;
// The most of a replay file read: a whole trip comes to some 6 kB (two hundred keys), one played
// slowly with many a resize and the longest notes the game reads to a few hundred kB, so
// 64 MiB holds any real trip a hundred times over; a larger file is refused before it is read.
inline constexpr std::size_t kReplayFileLimit = 64u << 20;
// The longest command tail a replay holds.
inline constexpr std::size_t kReplayTailLimit = 255;

struct ReplayEvent {
  enum class Kind { kSeed, kKey, kSize, kFile, kSave };
  Kind kind = Kind::kKey;
  int line = 0;            // where it stands in the file, for the messages
  int64_t millis = 0;      // since the start
  std::string text;        // the time of day of a seed, the bytes of a key
  uint64_t screen = 0;     // a key's screen fingerprint
  int cols = 0, rows = 0;  // a window size
  std::string name;        // the game's file read or saved
  bool found = false;      // the file was there, or the save worked
  bool cut = false;        // the file held more than the game read
};

// The events of a replay, held as compactly as the file itself: its own lines, every one
// checked when it was read, and where each begins; an event is spelled out only when it is
// looked at. A replay costs its size and a few bytes a line, whatever it holds.
class ReplayEvents {
 public:
  ReplayEvents() = default;
  ReplayEvents(std::string text, std::vector<uint32_t> starts)
      : text_(std::move(text)), starts_(std::move(starts)) {}

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  ReplayEvent operator[](size_t i) const;
  ReplayEvent back() const { return (*this)[size() - 1]; }
  // The memory the events hold.
  size_t HeldBytes() const { return text_.capacity() + starts_.capacity() * sizeof(uint32_t); }

  class Iterator {
   public:
    Iterator(const ReplayEvents* events, size_t at) : events_(events), at_(at) {}
    ReplayEvent operator*() const { return (*events_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const ReplayEvents* events_;
    size_t at_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  std::string text_;              // the file's bytes
  std::vector<uint32_t> starts_;  // where each event's line begins in them
};

struct Replay {
  std::string tail;
  ReplayEvents events;
  // The number of a last line the file ends inside of (a recording cut short by a full disk),
  // left out: the replay plays up to the line before it. 0 when the file ends in a whole line.
  int cutLine = 0;
};

// The replay in `bytes`, or the one line that says what is wrong with it ("is not a replay
// file", "line 7 is damaged", ...), meant to follow the file's name. A last line without its
// line end is a recording cut short and is left out (see Replay::cutLine); any other damaged
// line refuses the file.
std::variant<Replay, std::string> ReadReplay(std::string bytes);
inline std::variant<Replay, std::string> ReadReplay(std::string_view bytes) {
  return ReadReplay(std::string(bytes));
}
inline std::variant<Replay, std::string> ReadReplay(const char* bytes) {
  return ReadReplay(std::string(bytes));
}

// The replay file at `path`, or why it cannot be played, as ReadReplay says it. Only a regular
// file is read, never with an open that could block, and one larger than kReplayFileLimit is
// refused before it is read.
std::variant<Replay, std::string> LoadReplay(const std::string& path);

// The lines of a replay, each with its line end.
std::string ReplayHeader(std::string_view tail);
std::string SeedLine(int64_t millis, std::string_view timeOfDay);
// Only for a key KeyToken can write.
std::string KeyLine(int64_t millis, std::string_view key, uint64_t screen);
std::string SizeLine(int64_t millis, int cols, int rows);
// A read of one of the game's files: `bytes` none when there was no file to read.
std::string FileLine(int64_t millis, std::string_view name, const std::string* bytes, bool cut);
std::string SaveLine(int64_t millis, std::string_view name, bool saved);

// A key as a replay writes it, or nothing for bytes no keyboard gives.
std::optional<std::string> KeyToken(std::string_view key);

// A fingerprint of everything the player sees: every cell, the cursor's place and whether it
// shows. A replayed key is pressed only at the screen it was pressed at.
uint64_t ScreenFingerprint(const ScreenImage& screen);

}  // namespace rw
