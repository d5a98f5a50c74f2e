// Runs a program and tells the most memory it held at once, as the last line of standard error
// ("peak-kB N"), exiting with its status. A program started straight from a large test process
// would be charged with that process's memory too (its start shares it); started from this small
// one, it is charged with its own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const pid_t child = fork();
  if (child < 0) return 71;
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 71;
  long kilobytes = usage.ru_maxrss;
#ifdef __APPLE__
  kilobytes /= 1024;  // bytes there
#endif
  std::fprintf(stderr, "peak-kB %ld\n", kilobytes);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
