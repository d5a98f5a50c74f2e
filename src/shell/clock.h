#pragma once

namespace rw {

// The day and time of `elapsedHours` on row 1, then a 1.2 s pause.
void ShowClock();
// A waypoint's time zone: the clock goes ahead one hour.
void TimeZoneChange();

}  // namespace rw
