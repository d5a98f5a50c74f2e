#include "shell/keys.h"
#include "shell/machine.h"
#include "sound/sound.h"

namespace rw {

std::string CueCommandLine(const std::string& player, const std::string& cue) {
  // The player's own output goes nowhere; the child's input and errors are the host's care.
  return player + " " + cue + ".wav > /dev/null";
}

void PlaySound(const std::string& player, const std::string& cue) {
  // The screen is brought up to date first: a cue can take seconds, and what it belongs to
  // should already be in view. Whether the player ran, or found its file, is not looked at.
  FlushScreen();
  TheHost().RunCommand(CueCommandLine(player, cue));
}

}  // namespace rw
