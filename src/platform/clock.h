#pragma once
// The clocks of the machine: the local time of day and a monotonic clock for measuring waits.

#include <string>

namespace rw {

// Local time of day as seconds since midnight, with fractions.
double LocalSecondsSinceMidnight();
// Local time of day as "hh:mm:ss".
std::string LocalTimeOfDayText();
// Seconds on a clock that never jumps (for timeouts and waits).
double MonotonicSeconds();

}  // namespace rw
