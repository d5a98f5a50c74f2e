#pragma once
// Whole trips made over the scripted machine, to be replayed in a real terminal: a small driver
// answers whatever the screen asks, a recorder writes the replay, and what the screen showed
// at every key is kept to compare the terminal with.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/prompts.h"
#include "support/scripted.h"

namespace rw::e2e {

// What the player sees at one moment: the rows as a UTF-8 terminal shows them (trailing blanks
// dropped) and the cursor (1-based).
struct Look {
  std::vector<std::string> rows;
  int row = 0;
  int col = 0;
  bool cursorShown = false;
  bool operator==(const Look& other) const {
    // Where a hidden cursor stands is nobody's business.
    return rows == other.rows && cursorShown == other.cursorShown &&
           (!cursorShown || (row == other.row && col == other.col));
  }
  std::string Row(int r) const {
    return r >= 1 && r <= static_cast<int>(rows.size()) ? rows[r - 1] : std::string();
  }
  std::string Screen() const;
};

// How the driver plays a trip.
struct Plan {
  char cargo = '3';  // the mail is never late and never spoils
  char route = 'm';
  int speed = 55;
  bool stops = true;   // stops for fuel or sleep, not at every offer
  bool sleeps = true;  // sleeps at a stop when due
  char startOver = 'y';
};

// What happened on the way, as the driver saw it.
struct Log {
  int hours = 0;
  int settlements = 0;
  int accidents = 0;
  int titles = 0;                 // counted as the title's question is asked
  int titlesAfterSettlement = 0;  // start-up shown again for the next trip
  std::vector<std::string> settlementScreen;
};

// A trip played over the scripted machine and recorded.
struct MadeTrip {
  std::vector<Look> looks;        // at every key the game asked for; the last one is never answered
  std::vector<std::string> keys;  // the key given at each look but the last
  std::vector<std::optional<testing::Prompt>> prompts;  // what each look asked
  std::vector<std::string> cues;
  Log log;
  std::string failure;  // why the driver gave up, with the screen
};

// Plays from start-up with the scripted clock at `clock` (seconds since midnight, so the seed)
// until `done` holds, recording the replay into `replayPath`. Its rigwain.cfg names the player
// UseCueLog puts in the real game's folder.
MadeTrip MakeTrip(const Plan& plan, double clock, const std::function<bool(const Log&)>& done,
                  const std::string& replayPath);

}  // namespace rw::e2e
