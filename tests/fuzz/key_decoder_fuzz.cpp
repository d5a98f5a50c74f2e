// Any bytes, with any silences between them: the key decoder must not crash, must never hold
// more than its cap, must yield only valid keys, and must hold nothing once silence settles it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  rw::KeyDecoder decoder;
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
      decoder.Tick(input.ConsumeIntegralInRange<int>(0, 80) / 1000.0);
    } else {
      decoder.Feed(input.ConsumeIntegral<uint8_t>());
    }
    CheckKeysAndHold(decoder);
  }
  decoder.Tick(rw::KeyDecoder::kEscDelay);
  CheckKeysAndHold(decoder);
  Check(decoder.PendingBytes() == 0);
  Check(!decoder.SecondsUntilSettled().has_value());
  return 0;
}
