#include "shell/keys.h"
#include "shell/machine.h"
#include "sound/sound.h"

namespace rw {

std::string CueCommandLine(const std::string& player, const std::string& cue) {
  // The player's own output goes nowhere; the child's input and errors are the host's care.
  return player + " " + cue + ".wav > /dev/null";
}

std::optional<std::string> CueOfCommandLine(std::string_view line) {
  constexpr std::string_view kEnd = ".wav > /dev/null";
  if (!line.ends_with(kEnd)) return std::nullopt;
  line.remove_suffix(kEnd.size());
  const std::string_view cue = line.substr(line.rfind(' ') + 1);
  // Cue names are the game's own: small letters, digits and dashes.
  if (cue.empty() || line.find(' ') == std::string_view::npos ||
      cue.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(cue);
}

void PlaySound(const std::string& player, const std::string& cue) {
  // The screen is brought up to date first: a cue can take seconds, and what it belongs to
  // should already be in view. Whether the player ran, or found its file, is not looked at.
  FlushScreen();
  TheHost().RunCommand(CueCommandLine(player, cue));
}

}  // namespace rw
