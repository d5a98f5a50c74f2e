#pragma once
// A watchdog for tests of files that could hang the game or eat its memory (a FIFO, an endless
// device): started inside a death test's child, it ends the child with status 3 when the child
// holds `megabytes` more than it did at the start, or with status 4 after `seconds`. The test
// then expects the child to end with status 0 on its own, within both bounds.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rw::testing {

inline long ResidentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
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
