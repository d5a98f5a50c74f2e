#include "drive/conditions.h"

#include <cmath>
#include <cstdint>

#include "shell/machine.h"
#include "shell/trip_state.h"

namespace rw {
namespace {

void Feel(const char* text, int16_t factor) {
  state.fatigueText = text;
  state.fatigueFactor = factor;
}

void Sky(const char* text, int16_t factor, bool wet) {
  state.weatherText = text;
  state.weatherFactor = factor;
  // Only the wiper cue of the next hour clears the flag again.
  if (wet) state.precipitationFlag = 1;
}

void Clear() { Sky("clear & dry", 1, false); }
void WetRoad() { Sky("clear, but roadway is wet", 3, false); }
void Rain() { Sky("rain", 5, true); }
void LightSnow() { Sky("light snow", 5, true); }
void Fog() { Sky("fog -- limited visibility", 10, false); }
void Blizzard() { Sky("BLIZZARD  !!", 50, true); }

// How bad the weather may get on each road, in units of the hour's weather draw.
struct Climate {
  float clearBelow;
  float blizzardAbove;
  float fogAbove;
  float precipitationAbove;
  void (*precipitation)();
};

// The middle road lies between the snowy north and the rainy south: snow one time in three.
void MiddlePrecipitation() {
  const int k = static_cast<int>(std::floor(Rnd() * 3.0f)) + 1;
  if (k == 1) {
    LightSnow();
  } else {
    Rain();
  }
}

const Climate& ClimateOf(int route) {
  static const Climate kMiddle = {3400, 4900, 4700, 4200, MiddlePrecipitation};
  static const Climate kNorthern = {3300, 4800, 4600, 3800, LightSnow};
  static const Climate kSouthern = {4000, 5700, 5500, 4400, Rain};
  if (route == 1) return kNorthern;
  if (route == 2) return kSouthern;
  return kMiddle;
}

}  // namespace

void UpdateFatigue() {
  // A whole trip of too little sleep wears the driver down even just after a nap.
  const float ratio = static_cast<float>(state.elapsedHours) / static_cast<float>(state.sleepTotal);
  const int awake = state.hoursAwake;
  if (awake > 19 || ratio > 4) {
    Feel("..EXHAUSTED..", 100);
  } else if (awake < 4) {
    Feel("rested & rearing to go.", 1);
  } else if (awake < 8) {
    Feel("fine", 2);
  } else if (awake < 12 && ratio <= 3) {
    Feel("  bored", 4);
  } else if (awake < 16 && ratio <= 3) {
    Feel("  tired!!", 8);
  } else {
    Feel("fatigued...you're getting sleepy", 25);
  }
}

void UpdateWeather() {
  // The farther east, the wider the draw and the worse the weather can be.
  const float w = static_cast<float>(state.odometer + 3000) * Rnd();
  const Climate& climate = ClimateOf(state.route);
  // A blizzard does not leave a dry road behind it in the next hour.
  if (w < climate.clearBelow && state.weatherFactor != 50) {
    Clear();
  } else if (w > climate.blizzardAbove) {
    Blizzard();
  } else if (w > climate.fogAbove) {
    Fog();
  } else if (w > climate.precipitationAbove) {
    climate.precipitation();
  } else {
    WetRoad();
  }
}

}  // namespace rw
