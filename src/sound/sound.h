#pragma once
// Every sound is an external player run on one WAV file and waited for.

#include <optional>
#include <string>

namespace rw {

class Host;

// Build the command line of one cue: player, a space, the cue, ".wav > /dev/null".
std::string CueCommandLine(const std::string& player, const std::string& cue);

// The players the sound dialog offers: stand-ins of the game's own, safe to run whoever chose
// them.
inline constexpr const char* kOfferedPlayers[] = {"wplay", "plany", "playwav -b332255 -v30 -k"};

// The command line a replayed `line` of `cue` runs on this machine, never a command a replay
// brought along: the cue through the player `machine`'s own rigwain.cfg names (read afresh each
// time, so a player chosen and saved since counts), else through `fallback`, else none (empty).
// Once the player has taken over (`tookOver`), a line of one of the offered players (the one the
// player has just chosen in the dialog) plays as the game built it.
std::string LocalCueLine(Host& machine, const std::string& line, const std::string& cue,
                         bool tookOver, const std::optional<std::string>& fallback);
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
