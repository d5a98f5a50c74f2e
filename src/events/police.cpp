// The police: the hourly speeding roll, the stop with its ticket and fine, the radar trap and
// the construction zone. None of them places the cursor: they write where the road left it.

#include <cmath>

#include "events/event_rules.h"
#include "events/events.h"
#include "settlement/settlement.h"
#include "shell/console.h"
#include "shell/keys.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"

namespace rw {
namespace {

// A fourth offense: the judge takes the licence, and the bank takes the rig.
[[noreturn]] void LoseTheLicence() {
  PrintLine("  You are sentenced to 30 days in jail for reckless driving.");
  Pause(2);
  PrintLine(" Your I.C.C. driver's license is revoked !");
  RepossessTheRig();
}

// The fine grows with the record: the rate per MPH and the base are drawn from ranges that widen
// with every ticket. The route's number lifts the base by five dollars a step, so the Middle
// route's justices are the cheapest and the Southern route's the dearest.
void PayTheFine() {
  const float tickets = static_cast<float>(state.ticketCount);
  const float perMph = std::floor(tickets * Rnd() * 5.0f);
  const float base = std::floor((static_cast<float>(state.route) + tickets * Rnd() * 4.0f) * 5.0f);
  PrintUsingLine("     The fine is $###.## plus $##.## for each MPH over the limit.",
                 {base, perMph});
  // The excess is the speed the driver chose, whatever the radar happened to read.
  const float fine = base + static_cast<float>(state.speed - state.speedLimit) * perMph;
  Print("     Pay ");
  PrintUsingLine(state.moneyFormat, {fine});
  state.tripExpenses += fine;
}

}  // namespace

void SpeedingCheck() {
  // The busier the route's patrols, the sooner a given excess gets noticed.
  const int excess = state.speed - state.speedLimit + 2 * state.policeLevel - 5;
  if (static_cast<float>(excess * excess) >= 900.0f * Rnd()) PoliceStop();
}

void PoliceStop() {
  PlaySiren();
  PrintLine(" Smokey is behind you with his lights on.  Pull over!");
  Pause(2);
  PlayCue("stp");
  ++state.ticketCount;
  PrintLine(" See the justice of the peace for your " + state.ordinal[state.ticketCount] +
            " offense.");
  // Each offense waits one hour longer for its hearing, and the driver waits awake.
  Print("     Wait");
  PlainNumber(static_cast<int>(state.ticketCount));
  PrintLine("hours for your hearing.");
  LoseHours(state.ticketCount);
  if (state.ticketCount > 3) LoseTheLicence();
  PayTheFine();
  Pause(8);
  PlayCue("pay");
  PlayCue("start");
}

void RadarTrap() {
  if (Rnd() < EventParameter()) return;
  // The radar reads a little off: from 2 below the speed to just under 3 above it.
  const float clocked = static_cast<float>(state.speed) + 5.0f * Rnd() - 2.0f;
  Print(" You were just clocked by radar at");
  PlainNumber(clocked);
  PrintLine("MPH.");
  if (clocked > static_cast<float>(state.speedLimit + 3)) {
    PoliceStop();
  } else {
    PrintLine("     No ticket this time.");
  }
}

void ConstructionZone() {
  if (Rnd() < EventParameter()) return;
  PrintLine(" Construction ahead !!");
  Pause(2);
  PrintLine(" Slow down -- speed limit 35 MPH");
  // The hourly loop lifts a limit this low again after one hour, and the next waypoint does too.
  state.speedLimit = 35;
}

}  // namespace rw
