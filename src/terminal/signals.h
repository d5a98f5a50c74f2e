#pragma once
// The terminal's signals and job control: every way out gives the terminal back and ends the
// cue's player first, Ctrl-Z stops the player with the game and fg continues both, and the
// signals that only ask for attention (a resize, a continue, a child's end) write one byte
// into a self-pipe that the host's poll watches, so nothing else runs inside a handler.

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <initializer_list>

namespace rw {

// What the signal handlers need to give the terminal back; plain data, set before they run.
struct TerminalLink {
  int inFd = -1;
  int outFd = -1;
  int wakeWriteFd = -1;  // the self-pipe: handlers only write a byte here
  termios saved{};       // the modes to give back
  termios raw{};         // the modes the game plays in
  volatile int rawActive = 0;
  volatile int suspended = 0;          // given back for Ctrl-Z; take the modes again on resume
  volatile int player = 0;             // the cue's child, head of its process group, while it plays
  volatile double stoppedSeconds = 0;  // how long the game has been stopped (Ctrl-Z) in all
  // The game drew on the screen, so giving it back resets the attributes and the cursor; the
  // plain mode never sends an escape sequence, not even then.
  bool drawn = true;
};

// All of `bytes` to `fd`, through short writes, EINTR and a full terminal; it gives up only
// when the terminal is gone. Async-signal-safe: the handlers give the terminal back with it.
void WriteAll(int fd, const char* bytes, size_t length);

// Attributes reset, the cursor shown below the game's rows, the modes as they were, applied
// `when` (TCSANOW, TCSADRAIN). Async-signal-safe, and does nothing when the terminal is not
// raw, so it may be called from every way out, more than once.
void GiveBack(TerminalLink& link, int when);

// The player goes with the game, however the game ends: its whole group ended, and its id
// forgotten only once it is gone.
void EndThePlayer(TerminalLink& link);

// From now on the process's end, crash, stop, continue and resize signals, its exit and an
// uncaught exception all take care of `link`: one terminal a process. The end signals are
// every signal whose default action ends the process (a hang-up, Ctrl-C, a broken pipe, a file
// or CPU limit, a timer, the user signals...): each gives the terminal back and ends the player
// first. The stops are the stop key and the terminal's background signals (a game resumed with
// bg that touches the terminal): each stops the player with the game, and the continue
// continues it. Signals ignored at the start (nohup) stay ignored.
void GuardTerminal(TerminalLink& link);
// The handlers as they were before GuardTerminal.
void ReleaseTerminal();

// Every signal whose handler acts on the player: the ways out, the stops and the continue.
inline constexpr struct PlayerSignalsTag {
} kPlayerSignals{};

// The signals held off for a while: while the spawn and the reaping of a player change which
// player the handlers see, while the keyboard is read, while the modes change.
class SignalsHeld {
 public:
  explicit SignalsHeld(std::initializer_list<int> signals);
  explicit SignalsHeld(PlayerSignalsTag);
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  // The mask as it was: the one to sleep with.
  const sigset_t& Before() const { return before_; }

 private:
  sigset_t before_{};
};

// While a cue plays without a descriptor to watch its child, SIGCHLD wakes the host through
// `wakeFd`.
class ChildEndWakes {
 public:
  explicit ChildEndWakes(int wakeFd);
  ~ChildEndWakes();
  ChildEndWakes(const ChildEndWakes&) = delete;
  ChildEndWakes& operator=(const ChildEndWakes&) = delete;

 private:
  struct sigaction saved_ {};
};

// The self-pipe, both ends close-on-exec and never blocking.
bool OpenWakePipe(int ends[2]);

}  // namespace rw
