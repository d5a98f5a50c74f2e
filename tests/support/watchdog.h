#pragma once
// A watchdog for tests of files that could hang the game or eat its memory (a FIFO, an endless
// device): started inside a death test's child, it ends the child with status 3 when the child
// holds `megabytes` more than it did at the start, or with status 4 after `seconds`. The test
// then expects the child to end with status 0 on its own, within both bounds.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rw::testing {

// What the process holds now, from /proc; where there is none (macOS, most BSDs), the most it
// has held, which grows just the same when memory is eaten.
inline long ResidentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
#if defined(__APPLE__)
  return static_cast<long>(usage.ru_maxrss / (1024 * 1024));  // bytes there
#else
  return static_cast<long>(usage.ru_maxrss / 1024);  // kilobytes elsewhere
#endif
}

inline void StartWatchdog(double seconds = 5, long megabytes = 256) {
  const long start = ResidentMegabytes();
  std::thread([=] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (ResidentMegabytes() - start > megabytes) std::_Exit(3);
      if (std::chrono::steady_clock::now() > deadline) std::_Exit(4);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }).detach();
}

}  // namespace rw::testing
