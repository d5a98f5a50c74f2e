#pragma once
// The seam between the game and the machine. Everything the game needs of the world goes
// through this interface: the real terminal implements it, and so does the scripted host the
// tests drive.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_start.h"
#include "platform/screen_image.h"

namespace rw {

class Host {
 public:
  virtual ~Host() = default;

  // Mirror the console model onto the terminal. Called before every blocking step.
  virtual void Present(const ScreenImage& screen) = 0;

  // Block until one key arrives and return its bytes: one character for an ordinary key, or
  // a zero byte followed by the scan code for an extended key (F1 is "\0" ";", code 59).
  virtual std::string ReadKey() = 0;
  // Whether a key waits to be read, watching for one for at most `seconds`; the key stays for
  // ReadKey. A replay gives the game back to the player the moment a key is pressed. A host
  // that cannot tell waits and says no.
  virtual bool KeyWaiting(double seconds) {
    Wait(seconds);
    return false;
  }

  // The time of day as seconds since midnight, with fractions.
  virtual double SecondsSinceMidnight() = 0;
  // The time of day as "hh:mm:ss".
  virtual std::string TimeOfDayText() = 0;
  // Seconds on a clock that only runs while the game does: it never jumps when the time of day
  // is set (a clock change, a network time step), and the time the game spends stopped (Ctrl-Z)
  // does not count. A replay's times come from it, so a run plays back at the pace it was
  // played, whatever the wall clock did meanwhile.
  virtual double SteadySeconds() { return MonotonicSeconds(); }
  // Sleep for the given number of seconds (no busy waiting).
  virtual void Wait(double seconds) = 0;

  // Run one command line through the command interpreter and wait for it to end.
  virtual void RunCommand(const std::string& line) = 0;

  // The command-line tail the program was started with.
  virtual std::string CommandTail() = 0;

  // The first `limit` bytes of one of the game's own files ("rigwain.cfg", "rigwain.txt"), or
  // none when it is missing, not a regular file, or cannot be read.
  virtual std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) = 0;
  // Replace one of the game's files whole; false when it could not be written.
  virtual bool SaveGameFile(const std::string& name, std::string_view bytes) = 0;
};

}  // namespace rw
