#include <array>

#include "shell/trip_state.h"
#include "sound/draw.h"
#include "sound/sound.h"

namespace rw {
namespace {

// The special road sounds sit at every third draw from 3 to 42; every other draw is the road.
const char* AmbientCue(int k) {
  static constexpr std::array<const char*, 15> kEveryThird = {
      "rng",      "bull",     "bap",  "hog",     "horse", "sir1", "b19", "rnghorn1",
      "rnghorn2", "rnghorn3", "sir2", "chicken", "sir3",  "dog",  "lamb"};
  if (k % 3 != 0 || k / 3 >= static_cast<int>(kEveryThird.size())) return "rng";
  return kEveryThird[k / 3];
}

}  // namespace

void PlayAmbientCue() {
  // Wet weather in the hour before is heard as the wipers, in place of any other sound; one
  // swish answers any number of wet hours flagged since the last one.
  if (state.precipitationFlag == 1) {
    state.precipitationFlag = 0;
    PlayCue("rngww");
    return;
  }
  PlayCue(AmbientCue(DrawFrom(45)));
}

void PlayGetloadChance() {
  if (DrawFrom(10) == 7) PlayCue("getload");
}

void PlaySiren() {
  static constexpr std::array<const char*, 4> kSiren = {"", "sir1", "sir2", "sir3"};
  PlayCue(kSiren[DrawFrom(3)]);
}

}  // namespace rw
