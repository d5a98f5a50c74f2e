// Any bytes as a replay file: the reader either names what is wrong in one line or gives a
// replay whose times never go back and whose keys are keys a keyboard gives, held in little
// more than the file's own size, and that replay written out again reads back as the same
// replay.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "check.h"
#include "platform/pc_keys.h"
#include "replay/replay_file.h"

namespace {

// Rebuilds the file from the replay alone: the header made from the tail, then one line for each
// event in order. Each kind hands over only the fields its line writer takes.
std::string Written(const rw::Replay& replay) {
  std::string bytes = rw::ReplayHeader(replay.tail);
  for (const rw::ReplayEvent& event : replay.events) {
    switch (event.kind) {
      case rw::ReplayEvent::Kind::kSeed:
        bytes += rw::SeedLine(event.millis, event.text);
        break;
      case rw::ReplayEvent::Kind::kKey:
        bytes += rw::KeyLine(event.millis, event.text, event.screen);
        break;
      case rw::ReplayEvent::Kind::kSize:
        bytes += rw::SizeLine(event.millis, event.cols, event.rows);
        break;
      case rw::ReplayEvent::Kind::kFile:
        // A file that was not found goes out as a null pointer, which keeps it apart from one that
        // was found but is empty.
        bytes +=
            rw::FileLine(event.millis, event.name, event.found ? &event.text : nullptr, event.cut);
        break;
      case rw::ReplayEvent::Kind::kSave:
        bytes += rw::SaveLine(event.millis, event.name, event.found);
        break;
    }
  }
  return bytes;
}

// Compares all the fields that Written draws on, whatever the event's kind, so a stray value in a
// field that kind does not write fails the check too.
bool Same(const rw::Replay& a, const rw::Replay& b) {
  // The sizes must agree first, since the loop indexes both lists by the same number.
  if (a.tail != b.tail || a.events.size() != b.events.size()) return false;
  for (size_t i = 0; i < a.events.size(); ++i) {
    const rw::ReplayEvent& x = a.events[i];
    const rw::ReplayEvent& y = b.events[i];
    if (x.kind != y.kind || x.millis != y.millis || x.text != y.text || x.screen != y.screen ||
        x.cols != y.cols || x.rows != y.rows || x.name != y.name || x.found != y.found ||
        x.cut != y.cut) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = rw::ReadReplay(bytes);
  if (const auto* error = std::get_if<std::string>(&read)) {
    FUZZ_CHECK(!error->empty() && error->find('\n') == std::string::npos);
    return 0;
  }
  const rw::Replay& replay = std::get<rw::Replay>(read);
  FUZZ_CHECK(replay.tail.size() <= rw::kReplayTailLimit);
  // Held compactly: the file's own bytes and a few a line, never the events spelled out.
  FUZZ_CHECK(replay.events.HeldBytes() <= 2 * size + 64);
  FUZZ_CHECK(replay.cutLine == 0 || bytes.back() != '\n');
  int64_t last = 0;
  for (const rw::ReplayEvent& event : replay.events) {
    FUZZ_CHECK(event.millis >= last);
    last = event.millis;
    if (event.kind == rw::ReplayEvent::Kind::kKey) FUZZ_CHECK(rw::IsValidKey(event.text));
    if (event.kind == rw::ReplayEvent::Kind::kSeed) FUZZ_CHECK(event.text.size() == 8);
  }
  const auto again = rw::ReadReplay(Written(replay));
  FUZZ_CHECK(std::holds_alternative<rw::Replay>(again));
  FUZZ_CHECK(Same(std::get<rw::Replay>(again), replay));
  return 0;
}
