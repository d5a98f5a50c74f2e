// Writes every cue of the game as a WAV file into the folder named on the command line.
// The build runs it; nothing is downloaded and no sound is copied from anywhere.

#include <cstdio>
#include <fstream>
#include <string>

#include "cues.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  for (const auto& cue : rw::synth::AllCues()) {
    const rw::synth::Sound sound = rw::synth::MakeCue(cue);
    const std::string path = folder + "/" + cue.name + ".wav";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << rw::synth::WavBytes(sound);
    file.close();
    if (!file) {
      std::fprintf(stderr, "cue_synth: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
