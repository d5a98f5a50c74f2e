// Waypoints that stop the truck: the toll booth, the weigh station with its Louisiana detour,
// and the rock slide at the Alleghany Tunnel.

#include <cmath>

#include "events/event_rules.h"
#include "events/events.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/keys.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"

namespace rw {
namespace {

// The truck itself, the diesel at 7 pounds a gallon, and the driver with his odds and ends.
float ScaleWeight() {
  const float driver = 25.0f * std::floor(10.0f * Rnd());
  return state.cargoWeight + 19000.0f + 7.0f * state.fuel + driver;
}

// A whole 5 has no chance written after the point: it is open every other passage.
bool StationIsOpen() {
  const float p = EventParameter();
  if (p == 0.0f) return Rnd() < 0.5f;
  return Rnd() >= p;
}

void FineTheTruck(float excess) {
  const int rate = static_cast<int>(std::floor(4.0f * Rnd())) + 2;  // cents a pound
  Print("     Overweight fine is $200.00 plus");
  PlainNumber(rate);
  PrintLine("cents/pound.");
  const float fine = 200.0f + excess * static_cast<float>(rate) / 100.0f;
  state.tripExpenses += fine;
  Print(" Pay fine of ");
  PrintUsingLine(state.centsFormat, {fine});
  Pause(7);
  PlayCue("pay");
  PlayCue("start");
}

// Louisiana turns an overweight truck away instead of fining it: every waypoint after the
// border, New York's end marker included, moves 200 miles further along.
void TurnBackToArkansas() {
  PrintLine(" You are not allowed to enter Louisiana with that load.");
  PrintLine("     Take a 200 mile detour through Arkansas with 45 MPH limit.");
  state.speedLimit = 45;
  state.legRoad[state.nextLeg + 1][state.route] = "Arkansas county roads";
  for (int leg = 12; leg <= 25; ++leg) state.legMile[leg][state.route] += 200;
  state.routeMiles[state.route] += 200;
  Pause(8);
  PlayCue("start");
}

// The refrigeration unit keeps running on the truck's diesel while the oranges stand. True
// when the tank ran dry and a barrel had to be brought.
bool RanDryWhileWaiting(int wait) {
  if (state.cargoType != kOranges) return false;
  state.fuel -= 7.0f * static_cast<float>(wait);
  if (state.fuel > 1.0f) return false;
  PrintLine("     You ran out of gas while waiting");
  state.fuelOutParked = 1;
  BarrelDelivery();
  return true;
}

// Half the wait, rounded up, once there is more than an hour to doze in.
int SleepDuring(int wait) {
  if (wait <= 1) return 0;
  return static_cast<int>(std::floor(static_cast<float>(wait) / 2.0f + 0.5f));
}

}  // namespace

void TollBooth() {
  // In single precision 2.65 - 2 is a shade under .65; the cents of the picture round it back.
  const float toll = EventParameter() * 100.0f;
  Pause(6);
  PlayCue("stp");
  Print(" STOP!   Pay toll of ");
  PrintUsingLine("$##.##", {toll});
  state.tripExpenses += toll;
  Pause(2);
  PlayCue("pay");
  PlayCue("start");
}

void WeighStation() {
  if (!StationIsOpen()) return;
  Pause(7);
  PlayCue("stp");
  Locate(10, 1);
  PrintLine(" Weighing station open -- trucks must stop.");
  Pause(2);
  Print(" Scale weighs truck with cargo, fuel & driver: ");
  const float weight = ScaleWeight();
  PrintUsingLine("##,### pounds.", {weight});
  const float excess = std::floor(weight - 60000.0f);
  if (excess < 1.0f) {
    PrintLine("     You're O.K.");
    Pause(5);
    PlayCue("start");
  } else if (state.eventParam != 5.0f) {
    FineTheTruck(excess);
  } else {
    TurnBackToArkansas();
  }
}

void RockSlide() {
  if (Rnd() < EventParameter()) return;
  int wait = static_cast<int>(std::floor(6.0f * Rnd()));
  PrintLine(" A rock slide has blocked the Alleghany Tunnel entrance.");
  Print("     THE HIGHWAY DEPARTMENT WILL HAVE IT CLEARED IN");
  PlainNumber(wait);
  PrintLine("HOURS.");
  state.elapsedHours += wait;
  Pause(6);
  // Waiting for the barrel leaves no time to sleep.
  if (RanDryWhileWaiting(wait)) wait = 0;
  const int sleep = SleepDuring(wait);
  if (sleep > 0) state.hoursAwake = Rounded(state.hoursAwake / 2.0f);
  state.sleepTotal += sleep;
  for (int hour = 0; hour < sleep; ++hour) PlayCue("ssnore");
  Print("     While waiting, you got");
  PlainNumber(sleep);
  PrintLine("hours of sleep");
  ShowClock();
}

}  // namespace rw
