/*
 * Reads the system clocks afresh on each call; both time-of-day functions share one wall-clock
 * reading split into local fields.
 */
#include "platform/clock.h"

#include <time.h>

#include <cstdio>

namespace rw {
namespace {

struct LocalNow {
  struct tm fields;
  // Kept beside the fields because struct tm stops at whole seconds.
  long nanoseconds;
};

LocalNow ReadLocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalNow local{};
  localtime_r(&now.tv_sec, &local.fields);
  local.nanoseconds = now.tv_nsec;
  return local;
}

}  // namespace

double LocalSecondsSinceMidnight() {
  const LocalNow now = ReadLocalNow();
  // Half a second past 01:02:03 gives 3600 + 120 + 3 + 0.5 = 3723.5.
  return now.fields.tm_hour * 3600.0 + now.fields.tm_min * 60.0 + now.fields.tm_sec +
         now.nanoseconds / 1e9;
}

std::string LocalTimeOfDayText() {
  const LocalNow now = ReadLocalNow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.fields.tm_hour, now.fields.tm_min,
                now.fields.tm_sec);
  return text;
}

// The clock's zero is arbitrary, so only the difference between two readings means anything.
double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

}  // namespace rw
