/*
 * Checks the local time of day, its text form and the monotonic clock against the C library's own
 * time functions. Both local-time tests first fix TZ through a guard object, so the machine's own
 * zone has no say. Times of day are compared around midnight, with two seconds of slack for the
 * time that passes between two readings.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace rw {
namespace {

// Runs with the time zone set to `zone`, putting the old one back afterwards.
class InTimeZone {
 public:
  explicit InTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InTimeZone() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_;
};

double UtcSecondsSinceMidnight() {
  return std::fmod(static_cast<double>(std::time(nullptr)), 86400.0);
}

// The distance between two times of day, across midnight if need be.
double DayDistance(double a, double b) {
  // For 86399 and 1 the plain difference is 86398, but across midnight it is 2, and the smaller
  // one counts.
  const double d = std::fabs(a - b);
  return std::fmin(d, 86400.0 - d);
}

TEST(LocalClock, TimeOfDayIsLocal) {
  // POSIX zone strings count hours west of UTC, so "XXX-5" is five hours east: 22:00 UTC makes 27
  // hours, which fmod folds to 03:00.
  InTimeZone fiveEast("XXX-5");
  const double expected = std::fmod(UtcSecondsSinceMidnight() + 5 * 3600.0, 86400.0);
  EXPECT_LT(DayDistance(LocalSecondsSinceMidnight(), expected), 2.0);
}

TEST(LocalClock, TextAndSecondsTellTheSameTime) {
  InTimeZone zone("XXX+3");
  const std::string text = LocalTimeOfDayText();
  const double seconds = LocalSecondsSinceMidnight();
  int h = -1, m = -1, s = -1;
  ASSERT_EQ(text.size(), 8u) << text;
  ASSERT_EQ(std::sscanf(text.c_str(), "%2d:%2d:%2d", &h, &m, &s), 3) << text;
  // Second 60 is let through because a leap second may show it.
  EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 61) << text;
  EXPECT_LT(DayDistance(h * 3600.0 + m * 60.0 + s, seconds), 2.0) << text;
}

TEST(LocalClock, MonotonicClockMovesOn) {
  const double before = MonotonicSeconds();
  timespec pause{0, 20'000'000};
  nanosleep(&pause, nullptr);
  EXPECT_GE(MonotonicSeconds() - before, 0.019);
}

}  // namespace
}  // namespace rw
