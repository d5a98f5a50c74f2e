#pragma once
// Running one command line for a sound cue, apart from the terminal.

#include <string>

namespace rw {

// Run LINE through /bin/sh -c and wait for it to end. The child reads and writes /dev/null
// only (it cannot eat the player's type-ahead or print over the game), starts with default
// signal handling and nothing blocked, and finds the stand-in players in the folder "players"
// of the game's folder after everything on our own PATH. Returns the wait status, or -1 when
// the interpreter could not be started.
int RunShellCommand(const std::string& line);

// The two halves of RunShellCommand, for a caller that has more to watch while the command
// runs: the child started as above (its process id, or -1), and the wait for it to end (its
// status, or -1), retried when a signal interrupts it.
int StartShellCommand(const std::string& line);
int WaitForShellCommand(int child);

// The PATH the child gets: ours, then the players folder.
std::string PlayerSearchPath();

}  // namespace rw
