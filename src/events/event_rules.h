#pragma once
// What the road's events share: the parameter a waypoint carries, the rounding of a value into
// a whole-number member, and the hours a hold-up costs.

#include <cmath>
#include <cstdint>

#include "shell/trip_state.h"

namespace rw {

// The waypoint's code carries its parameter after the point: the toll in hundreds of dollars,
// or the chance that passes the truck by, since the event happens only on a draw at least this.
inline float EventParameter() { return state.eventParam - std::floor(state.eventParam); }

// Whole-number members take the nearest whole number, halves to the even neighbour.
inline int16_t Rounded(float value) { return static_cast<int16_t>(std::nearbyint(value)); }

// A hold-up on the road costs the clock its hours, and the driver waits them out awake.
inline void LoseHours(int hours) {
  state.elapsedHours += hours;
  state.hoursAwake += hours;
}

}  // namespace rw
