#include "shell/keys.h"
#include "shell/machine.h"
#include "sound/player_file.h"
#include "sound/sound.h"

namespace rw {

std::string CueCommandLine(const std::string& player, const std::string& cue) {
  // The player's own output goes nowhere; the child's input and errors are the host's care.
  return player + " " + cue + ".wav > /dev/null";
}

std::string LocalCueLine(Host& machine, const std::string& line, const std::string& cue,
                         bool tookOver, const std::optional<std::string>& fallback) {
  if (tookOver) {
    for (const char* offered : kOfferedPlayers) {
      if (line == CueCommandLine(offered, cue)) return line;
    }
  }
  const std::optional<std::string> player = ReadPlayerFile(machine);
  if (player) return CueCommandLine(*player, cue);
  return fallback ? CueCommandLine(*fallback, cue) : std::string();
}

void PlaySound(const std::string& player, const std::string& cue) {
  // The screen is brought up to date first: a cue can take seconds, and what it belongs to
  // should already be in view. Whether the player ran, or found its file, is not looked at.
  FlushScreen();
  TheHost().RunCommand(CueCommandLine(player, cue));
}

}  // namespace rw
