#include "shell/console.h"
#include "shell/keys.h"
#include "shell/trip_state.h"
#include "sound/player_file.h"
#include "sound/sound.h"

namespace rw {
namespace {

void ShowPlayerMenu() {
  Cls();
  Locate(8, 1);
  PrintLine(" Please press the number of the sound player program to try");
  Locate(10, 1);
  PrintLine(" 1 = wplay");
  Locate(11, 1);
  PrintLine(" 2 = plany");
  Locate(12, 1);
  PrintLine(" 3 = playwav");
}

// The key read as a decimal number: anything but a digit counts as 0.
int KeyNumber(const std::string& key) {
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return key[0] - '0';
  return 0;
}

int AskForPlayerNumber() {
  for (;;) {
    ShowPlayerMenu();
    GetKey();
    const int number = KeyNumber(state.keyText);
    if (number >= 1 && number <= 3) return number;
  }
}

// F1, F2 and F3 (and the characters ";", "<" and "=", which share their codes) replay the
// test cues; the prompt stays where it is.
bool AsksForReplay() { return state.keyCode >= 59 && state.keyCode <= 61; }

// Plays the three test cues until the player says yes (true) or anything else (false).
bool PlayerIsHeard() {
  for (;;) {
    PlayCue("b19a");
    PlayCue("horn");
    PlayCue("cbb");
    Locate(15, 1);
    PrintLine(" Press y to use this sound player");
    Locate(16, 1);
    PrintLine(" or if you didn't hear anything then press n to try a different player");
    GetKey();
    if (!AsksForReplay()) return state.keyText == "y";
  }
}

}  // namespace

void LoadSoundPlayer() {
  if (auto player = ReadPlayerFile()) {
    state.soundPlayer = *player;
    return;
  }
  // Nothing usable was remembered: let the player pick one, with no word about why.
  ChooseSoundPlayer();
}

void ChooseSoundPlayer() {
  state.playerChoice = {"", kOfferedPlayers[0], kOfferedPlayers[1], kOfferedPlayers[2]};
  // The title stays in view a little longer before the question replaces it.
  Pause(2);
  do {
    state.soundPlayer = state.playerChoice[AskForPlayerNumber()];
  } while (!PlayerIsHeard());
  const bool saved = SavePlayerFile(state.soundPlayer);
  Cls();
  if (!saved) {
    // The choice still holds for this game; the line stays up through the title tune and the
    // instructions question, clear of the quit prompt's row.
    Locate(20, 1);
    PrintLine(" Could not save rigwain.cfg: the player is used for this game only.");
  }
}

}  // namespace rw
