#include "shell/machine.h"

#include <cassert>
#include <cstring>

namespace rw {
namespace {
Host* gHost = nullptr;
RandomSource* gRandom = nullptr;
}  // namespace

void UseHost(Host& host) { gHost = &host; }
Host& TheHost() {
  assert(gHost != nullptr);
  return *gHost;
}
void UseRandom(RandomSource& random) { gRandom = &random; }
RandomSource& TheRandom() {
  assert(gRandom != nullptr);
  return *gRandom;
}

float Rnd() { return TheRandom().Next(); }
void Randomize(float seed) { TheRandom().Seed(seed); }

// xorshift128+ with the seed spread by splitmix64: the same seed always plays the same game.
void XorshiftRandom::Seed(float seed) {
  // The seed's bits, copied rather than cast: the page's compiler library has no bit_cast yet.
  uint32_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  uint64_t x = bits;
  for (auto& word : words_) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
}

float XorshiftRandom::Next() {
  uint64_t s1 = words_[0];
  const uint64_t s0 = words_[1];
  words_[0] = s0;
  s1 ^= s1 << 23;
  words_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  // 24 random bits make every float in [0, 1) on a 2^-24 grid equally likely; never 1.0.
  return static_cast<float>((words_[1] + s0) >> 40) * 0x1.0p-24f;
}

}  // namespace rw
