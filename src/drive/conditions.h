#pragma once

namespace rw {

// The driver's condition from the hours awake and the trip's hours per hour slept.
void UpdateFatigue();
// The weather of the hour: worse the farther the truck has come, by route.
void UpdateWeather();

}  // namespace rw
