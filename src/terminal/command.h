#pragma once
// Running one command line for a sound cue, apart from the terminal.

#include <string>

namespace rw {

// Run LINE through /bin/sh -c and wait for it to end. The child reads and writes /dev/null
// only (it cannot eat the player's type-ahead or print over the game), starts in a process
// group of its own with default signal handling (the terminal's background signals SIGTTIN and
// SIGTTOU aside, which it ignores) and nothing blocked, our own descriptors closed (they are
// all close-on-exec), and finds the stand-in players in the folder "players" of the game's
// folder after everything on our own PATH. Returns the wait status (127 when /bin/sh cannot be
// run), or -1 when no process could be started.
int RunShellCommand(const std::string& line);

// The two halves of RunShellCommand, for a caller that has more to watch while the command
// runs: the child started as above (its process id, or -1), and the wait for it to end (its
// status, or -1), retried when a signal interrupts it, with what it left in its group ended.
int StartShellCommand(const std::string& line);
int WaitForShellCommand(int child);

// Whether the child has ended, reaping it if so, without waiting (true for no child at all).
// Once the shell has ended, whatever it left in its group is ended before it is reaped: a
// player that starts its sound in the background and exits leaves nothing playing.
bool ShellCommandEnded(int child);

// What the game does to its player along with itself, to the child's whole group (the shell
// and whatever it started): stopped and continued, and ended, asked politely (SIGTERM) and
// after half a second for certain (SIGKILL). Only async-signal-safe calls: the game's signal
// handlers use them.
void HoldShellCommand(int child);
void ContinueShellCommand(int child);
void EndShellCommand(int child);

// The PATH the child gets: ours, then the players folder.
std::string PlayerSearchPath();

}  // namespace rw
