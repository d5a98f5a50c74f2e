#include "drive/hourly_loop.h"

#include <cmath>
#include <cstdint>

#include "drive/conditions.h"
#include "drive/waypoint.h"
#include "events/events.h"
#include "settlement/settlement.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/entry.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"

namespace rw {
namespace {

// Every waypoint the odometer has reached, in route order; each one comes back here, so a
// fast hour past two places announces both.
void PassReachedWaypoints() {
  while (state.odometer >= state.legMile[state.nextLeg][state.route]) PassWaypoint();
}

void ShowRoadAndConditions() {
  Locate(5, 1);
  PrintLine(" Cruising on " + state.legRoad[state.nextLeg][state.route]);
  UpdateFatigue();
  PrintLine(" You are feeling " + state.fatigueText);
  UpdateWeather();
  PrintLine(" Current weather: " + state.weatherText);
}

void OfferTruckStopWhenDue() {
  ++state.hoursSinceStop;
  if (state.hoursSinceStop > 3) TruckStop();
}

// The question shows "( 20 - 100 )", but only the bottom is enforced; the top is whatever
// the old rig makes on the road's limit.
void AskForSpeed() {
  for (;;) {
    Locate(9, 1);
    PrintLine(" How fast do you wish to go ( 20 - 100 )");
    EnterNumber(9, 43, state.speed);
    if (state.speed >= 20) break;
    Print(" Your have to go at least 20 --");
  }
  const auto cap = static_cast<int16_t>(std::floor(static_cast<float>(state.speedLimit) * 1.5f));
  if (state.speed > cap) {
    state.speed = cap;
    Print(" You can only get the old rig to go");
    PlainNumber(static_cast<int>(state.speed));
    PrintLine("MPH on this road.");
  }
}

void AskForTheHour() {
  PassReachedWaypoints();
  ShowRoadAndConditions();
  OfferTruckStopWhenDue();
  AskForSpeed();
}

// Speed kills by its square, and a tired driver in bad weather multiplies it.
void RollForAccident() {
  const float speed = state.speed;
  const float risk = speed * speed * static_cast<float>(state.fatigueFactor) *
                     static_cast<float>(state.weatherFactor);
  if (Rnd() * 10000000.0f < risk) Accident();
}

// Worn tires and miles make flats; the watched northern road has the fewest.
void RollForFlatTire() {
  const float wear = std::sqrt(static_cast<float>(state.odometer + 100)) * state.tireRisk;
  if (wear > static_cast<float>(state.policeLevel * 250000) * Rnd()) FlatTire();
}

void WatchForPolice() {
  if (state.speed > state.speedLimit - state.policeLevel + 10) SpeedingCheck();
}

void CountTheHour() {
  ++state.elapsedHours;
  ++state.hoursAwake;
  // A construction zone's 35 lasts one hour; the detour's 45 holds to the next waypoint.
  if (state.speedLimit < 40) state.speedLimit = 55;
}

void BurnFuel() {
  state.fuelBurned = static_cast<float>(state.speed) / MilesPerGallon(state.speed);
  state.fuel -= state.fuelBurned;
  if (state.fuel < 0) RunOutOfFuel();
}

void AddTheMiles() {
  // After running dry `speed` is 0: those miles are already on the odometer.
  state.odometer += state.speed;
  // Reaching the total exactly is not yet New York.
  if (state.odometer > state.routeMiles[state.route]) ArriveInNewYork();
}

// The gauge is only approximate: a few gallons either way, drawn afresh every hour.
void ShowDashboard() {
  Cls();
  ShowClock();
  Locate(2, 1);
  Print(" Approximate fuel:");
  PlainNumber(std::floor(state.fuel - 4.0f + 10.0f * Rnd()));
  PadToTab(36);
  Print("Speed: ");
  PlainNumber(static_cast<int>(state.speed));
  PrintLine();
  Locate(3, 1);
  Print("        Odometer: ");
  PlainNumber(static_cast<int>(state.odometer));
  PadToTab(30);
  Print("Miles to go: ");
  PlainNumber(state.routeMiles[state.route] - state.odometer);
  PrintLine();
}

void DriveTheHour() {
  RollForAccident();
  RollForFlatTire();
  WatchForPolice();
  CountTheHour();
  BurnFuel();
  AddTheMiles();
  PlayAmbientCue();
  ShowDashboard();
}

}  // namespace

void HourlyLoop() {
  // One pass per hour, never a deeper call: a trip of many days keeps a flat stack.
  for (;;) {
    AskForTheHour();
    DriveTheHour();
  }
}

}  // namespace rw
