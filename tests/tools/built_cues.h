#pragma once
// The cue files the build wrote beside the game, read once for the tests that listen to them.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/wav_reader.h"

namespace rw::testing {

// Every cue the game plays.
inline const std::vector<std::string> kCueNames = {
    "b19",      "b19a",     "badcool", "bap",   "bell", "bsnore", "bull",    "carstop", "cbb",
    "chicken",  "chngtire", "crash",   "dog",   "flt",  "gas",    "gas-can", "getload", "gsb",
    "hog",      "horn",     "horn2",   "horse", "lamb", "load",   "pay",     "rng",     "rnghorn1",
    "rnghorn2", "rnghorn3", "rngww",   "sir1",  "sir2", "sir3",   "skid",    "snore",   "spill",
    "ssnore",   "start",    "stp",     "ttl",   "wake"};

struct BuiltCue {
  std::string name;
  double rate = 0;
  std::vector<double> samples;  // fractions of full scale
};

// The cues that could be read as WAV files, in the order of their names.
inline const std::vector<BuiltCue>& BuiltCues() {
  static const std::vector<BuiltCue> cues = [] {
    std::vector<BuiltCue> read;
    for (const auto& name : kCueNames) {
      const auto path = std::filesystem::path(RIGWAIN_GAME_DIR) / (name + ".wav");
      if (const auto sound = ReadWav(FileBytes(path))) {
        read.push_back({name, static_cast<double>(sound->sampleRate), sound->Samples()});
      }
    }
    return read;
  }();
  return cues;
}

inline const BuiltCue* FindCue(const std::string& name) {
  for (const auto& cue : BuiltCues()) {
    if (cue.name == name) return &cue;
  }
  return nullptr;
}

}  // namespace rw::testing
