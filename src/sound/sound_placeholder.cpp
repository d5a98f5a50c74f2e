// Stand-ins until the sound scenes land; the sound work replaces this file.
#include "shell/control.h"
#include "shell/machine.h"
#include "sound/sound.h"

namespace rw {

std::string CueCommandLine(const std::string& player, const std::string& cue) {
  return player + " " + cue + ".wav > /dev/null";
}
void PlaySound(const std::string& player, const std::string& cue) {
  TheHost().RunCommand(CueCommandLine(player, cue));
}
void LoadSoundPlayer() {}
void ChooseSoundPlayer() {}
void PlayAmbientCue() {}
void PlayGetloadChance() {}
void PlaySiren() {}
void Farewell() { throw ProgramEnd{}; }

}  // namespace rw
