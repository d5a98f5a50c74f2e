// The accident: what kind it was, heard and told, and the offer to start over.

#include <string>
#include <vector>

#include "events/events.h"
#include "shell/console.h"
#include "shell/control.h"
#include "shell/keys.h"
#include "shell/trip_state.h"
#include "sound/sound.h"

namespace rw {
namespace {

struct Crash {
  std::vector<std::string> cues;
  std::vector<std::string> lines;
};

// The first cause that fits is the one told: a sleeping driver before the weather, the worst
// weather before the speed, and a drunk on the road when nothing else explains it.
Crash WhatHappened() {
  const int fatigue = state.fatigueFactor;
  const int weather = state.weatherFactor;
  const int speed = state.speed;
  if (fatigue == 100 || (fatigue == 25 && speed < 65)) {
    return {{"horn", "crash"}, {" You fell asleep at the wheel."}};
  }
  if (weather == 50) {
    return {{"crash"}, {" You drove off the road into a snow filled ditch."}};
  }
  if (weather == 10) {
    return {{"skid", "crash"}, {" You rear-ended a pick-up with no tail lights."}};
  }
  if (speed > 65) {
    return {{"skid", "skid", "crash"}, {"        Speed kills !"}};
  }
  if (weather > 2) {
    return {{"skid", "skid", "skid", "crash"},
            {" You hit a slick spot", "  and skidded off the road."}};
  }
  return {{"crash"}, {" A drunk driver rammed your rig.", "        Tough luck !"}};
}

}  // namespace

void Accident() {
  PlayCue("rng");
  Cls();
  const Crash crash = WhatHappened();
  for (const std::string& cue : crash.cues) PlayCue(cue);
  for (const std::string& line : crash.lines) PrintLine(line);
  PrintLine();
  Pause(2);
  PrintLine(" You lose your truck & profits.");
  PrintLine();
  PrintLine();
  Print(" Do you want to start over ( Y or N ) ?");
  if (WaitForKey("yn") == 'n') Farewell();
  throw kStartOver;
}

}  // namespace rw
