// Any bytes, in reads of any size with any silences between them, and any key strings of the
// terminal's own: the key decoder must not crash, must never hold more than its cap, must yield
// only valid keys, and must hold nothing once silence settles it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckKeysAndHold(rw::KeyDecoder& decoder) {
  Check(decoder.PendingBytes() <= rw::KeyDecoder::kMaxPending);
  if (auto settle = decoder.SecondsUntilSettled()) {
    Check(*settle >= 0 && *settle <= rw::KeyDecoder::kEscDelay);
  }
  while (decoder.HasKey()) Check(rw::IsValidKey(decoder.TakeKey()));
}

// A few strings as a terminfo entry might give them: mostly ESC and a short tail, named as any
// key with any modifiers; some of them start alike, some are odd (no ESC, too long, empty).
std::vector<rw::TerminalKey> TerminalKeys(FuzzedDataProvider& input) {
  std::vector<rw::TerminalKey> keys;
  const int count = input.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < count; ++i) {
    std::string bytes = input.ConsumeBool() ? "\x1b" : "";
    bytes += input.ConsumeRandomLengthString(20);
    const auto key = static_cast<rw::NamedKey>(
        input.ConsumeIntegralInRange<int>(0, static_cast<int>(rw::NamedKey::kNoPcKey)));
    keys.push_back({bytes, key, input.ConsumeIntegralInRange<unsigned>(0, 15)});
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  rw::KeyDecoder decoder(input.ConsumeBool() ? TerminalKeys(input)
                                             : std::vector<rw::TerminalKey>{});
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
      decoder.Tick(input.ConsumeIntegralInRange<int>(0, 80) / 1000.0);
    } else {
      // One read: a single byte most often, as keys are typed, or a few bytes together.
      const size_t length = input.ConsumeBool() ? 1 : input.ConsumeIntegralInRange<size_t>(1, 12);
      decoder.Feed(input.ConsumeBytesAsString(length));
    }
    CheckKeysAndHold(decoder);
  }
  decoder.Tick(rw::KeyDecoder::kEscDelay);
  CheckKeysAndHold(decoder);
  Check(decoder.PendingBytes() == 0);
  Check(!decoder.SecondsUntilSettled().has_value());
  return 0;
}
