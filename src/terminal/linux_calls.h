#pragma once
// Linux does in one call what POSIX does in two or with a signal (pipe2, ppoll, pidfd_open),
// and starts a child without copying the game (vfork): these are taken where they are.
// RIGWAIN_POSIX_ONLY takes the POSIX steps on Linux too, so that the paths macOS and the BSDs
// take are tried here on every change.

#if defined(__linux__) && !RIGWAIN_POSIX_ONLY
#define RIGWAIN_LINUX_CALLS 1
#else
#define RIGWAIN_LINUX_CALLS 0
#endif
