#pragma once
// Every sound is an external player run on one WAV file and waited for.

#include <string>

namespace rw {

// Build the command line of one cue: player, a space, the cue, ".wav > /dev/null".
std::string CueCommandLine(const std::string& player, const std::string& cue);
// Play one cue and wait for it to end.
void PlaySound(const std::string& player, const std::string& cue);
// The usual case: play a cue through the chosen player.
inline void PlayCue(const std::string& cue);

// Start-up's reading of "rigwain.cfg"; runs the player dialog when there is nothing to read.
void LoadSoundPlayer();
// The dialog that lets the player hear and pick a sound player, then saves the choice.
void ChooseSoundPlayer();

// The road sound of one driving hour.
void PlayAmbientCue();
// One chance in ten of "getload" at a truck stop.
void PlayGetloadChance();
// One of the three sirens.
void PlaySiren();
// Two different parting cues, the title tune, and the end of the program.
[[noreturn]] void Farewell();

}  // namespace rw

#include "shell/trip_state.h"

inline void rw::PlayCue(const std::string& cue) { PlaySound(state.soundPlayer, cue); }
