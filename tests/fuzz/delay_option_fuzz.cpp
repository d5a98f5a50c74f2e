// Any command-line tail: the pause multiplier is 1 or a finite single of at least 0.01, it
// depends only on the four characters after the first "/D" (either case), and reading them
// never converts a number out of a single's range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "start/startup.h"

namespace {

std::string Capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Small(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const float scale = rw::DelayOption(tail);
  FUZZ_CHECK(std::isfinite(scale));
  FUZZ_CHECK(scale == 1.0f || scale >= 0.01f);
  // The case of the letters never matters.
  FUZZ_CHECK(rw::DelayOption(Small(tail)) == scale);
  FUZZ_CHECK(rw::DelayOption(Capitals(tail)) == scale);
  const size_t at = Capitals(tail).find("/D");
  if (at == std::string::npos) {
    FUZZ_CHECK(scale == 1.0f);
  } else {
    // Only the four characters after the first "/D" count; the rest of the line is ignored.
    FUZZ_CHECK(rw::DelayOption("/D" + tail.substr(at + 2, 4)) == scale);
    FUZZ_CHECK(rw::DelayOption(tail.substr(0, at + 6) + " /D1") == scale);
  }
  return 0;
}
