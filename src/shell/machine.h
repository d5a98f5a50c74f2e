#pragma once
// The process-wide host and random generator the game runs on.

#include <cstdint>

#include "platform/host.h"

namespace rw {

// A source of uniform random numbers in [0, 1).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Seed(float seed) = 0;
  virtual float Next() = 0;
};

void UseHost(Host& host);
Host& TheHost();
void UseRandom(RandomSource& random);
RandomSource& TheRandom();

// Take r: the next uniform draw in [0, 1).
float Rnd();
// Seed the one generator (start-up does this and nothing else does).
void Randomize(float seed);

// The generator the real game uses: a xorshift generator seeded with the start-up value.
class XorshiftRandom : public RandomSource {
 public:
  void Seed(float seed) override;
  float Next() override;

 private:
  uint64_t words_[2] = {0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};
};

}  // namespace rw
