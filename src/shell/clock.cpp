#include "shell/clock.h"

#include <cstdint>

#include "shell/console.h"
#include "shell/keys.h"
#include "shell/trip_state.h"

namespace rw {
namespace {

// The trip begins on Monday at 8 A M; everything else is counted from there.
void SetClockFromElapsedHours() {
  int hour = state.elapsedHours + 8;
  int day = hour / 24;  // hours never run backwards, so this is the whole days
  hour -= 24 * day;
  while (day > 6) day -= 7;
  state.clockSuffix = "A M";
  if (hour == 12) {
    state.clockSuffix = "Noon";
  } else {
    if (hour > 12) {
      hour -= 12;
      state.clockSuffix = "P M";
    }
    if (hour == 0) {
      hour = 12;
      state.clockSuffix = "Midnight";
    }
  }
  state.clockHour = static_cast<int16_t>(hour);
  state.dayIndex = static_cast<int16_t>(day);
}

}  // namespace

void ShowClock() {
  SetClockFromElapsedHours();
  Locate(1, 12);
  Print(" Day: " + state.dayName[state.dayIndex]);
  // The tab stop counts from the channel's line, so after a question left standing on its line
  // the time drops to the row below.
  PadToTab(37);
  Print("Time: ");
  PlainNumber(static_cast<int>(state.clockHour));
  // The blanks wipe out what is left of a longer suffix ("Midnight" under "A M").
  PrintLine(state.clockSuffix + "       ");
  Pause(1.2f);
}

void TimeZoneChange() {
  PrintLine(" Time zone changes -- set clock ahead one hour.");
  ++state.elapsedHours;
  ShowClock();
}

}  // namespace rw
