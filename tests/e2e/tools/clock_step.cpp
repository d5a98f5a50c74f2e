// Moves the wall clock of the program it is preloaded into, and of nothing else: the time of day
// (CLOCK_REALTIME) is set off by the number of seconds the file named by RIGWAIN_CLOCK_STEP holds
// when it is read, as a clock change or a network time step would set it. The monotonic clocks
// are left alone.

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long StepSeconds() {
  const char* path = std::getenv("RIGWAIN_CLOCK_STEP");
  if (!path) return 0;
  std::FILE* file = std::fopen(path, "r");
  if (!file) return 0;
  long step = 0;
  if (std::fscanf(file, "%ld", &step) != 1) step = 0;
  std::fclose(file);
  return step;
}

using ClockGettime = int (*)(clockid_t, timespec*);

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
  static ClockGettime real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int result = real(clock, now);
  if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) {
    now->tv_sec += StepSeconds();
  }
  return result;
}
