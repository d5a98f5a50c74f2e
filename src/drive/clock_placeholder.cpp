// Stand-in until the clock lands; that work replaces this file.
#include "drive/clock.h"

namespace rw {
void ShowClock() {}
void TimeZoneChange() {}
}  // namespace rw
