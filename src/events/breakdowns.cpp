// Breakdowns: a blown tire, the trailer's refrigeration unit, and the tank that runs dry.

#include <cmath>
#include <cstdlib>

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

void FitTheSpare() {
  PlayCue("chngtire");
  // The spare is better than the tire that blew, and a new one better still.
  state.tireRisk -= 2 * state.spareTire;
  state.spareTire = 0;
  const int hours = static_cast<int>(std::floor(2 * Rnd())) + 1;
  Print("     It took");
  PlainNumber(hours);
  PrintLine(std::string("hours to change the ") + (hours == 1 ? "outside" : "inside") + " tire.");
  LoseHours(hours);
  // Changing a tire is hard work: it tires the driver an hour more than it takes.
  ++state.hoursAwake;
  Pause(4);
  PlayCue("start");
}

void CallTheTowTruck() {
  PlayCue("b19a");
  PlayCue("cbb");
  PrintLine(" Since your spare has already been used, you have to call a tow truck");
  PrintLine(" from town to deliver a new tire for you.");
  PrintLine("     This service cost $400.00 and took 4 hours.");
  LoseHours(4);
  state.tripExpenses += 400;
  Pause(6.5f);
  PlayCue("chngtire");
  PlayCue("start");
}

}  // namespace

float MilesPerGallon(int speed) {
  float off = static_cast<float>(std::abs(55 - speed));
  // Past 12 MPH either way the rig is as thirsty as it gets.
  if (off > 12) off = 12.5f;
  return 4.5f - 0.2f * off;
}

void FlatTire() {
  PlayCue("flt");
  PrintLine(" You just blew a tire !!");
  Pause(1.5f);
  PlayCue("stp");
  if (state.spareTire != 0) {
    FitTheSpare();
  } else {
    CallTheTowTruck();
  }
}

void RefrigerationFailure() {
  if (state.cargoType != kOranges) return;  // only the oranges ride in a cold trailer
  if (Rnd() < EventParameter()) return;
  PlayCue("badcool");
  PrintLine(" The trailer refrigeration unit has failed endangering the cargo.");
  PrintLine("     Repairs take 2 hours and cost $100.00.");
  state.orangeDamage += static_cast<int>(std::floor(5 * Rnd()));
  LoseHours(2);
  state.tripExpenses += 100;
  ShowClock();
  Pause(2);
}

void RunOutOfFuel() {
  // The tank held this hour's burn plus what is now below zero.
  const float available = state.fuelBurned + state.fuel;
  state.fuel = 0;
  const float miles = MilesPerGallon(state.speed) * available;
  state.speed = 0;  // the loop adds the hour's speed next: the miles are counted here
  state.odometer = Rounded(static_cast<float>(state.odometer) + miles);
  PlayAmbientCue();
  PlayCue("stp");
  if (state.cargoType == kOranges) PlayCue("badcool");
  Print(" After");
  PlainNumber(miles);
  PrintLine("more miles, you ran out of fuel  ( DUMMY !! )");
  BarrelDelivery();
}

void BarrelDelivery() {
  // Parked with an empty tank, the oranges' cooling stops here; on the road it was heard as
  // the tank ran dry.
  if (state.fuelOutParked == 1 && state.cargoType == kOranges) PlayCue("badcool");
  PrintLine("     It cost $200 to get a barrel of diesel delivered.");
  Pause(6);
  for (const char* cue : {"b19a", "cbb", "carstop", "gas-can", "pay"}) PlayCue(cue);
  state.fuel = 55;
  const int wasted = static_cast<int>(std::floor(5 * Rnd()));
  LoseHours(wasted);
  state.tripExpenses += 200;
  Print("          You also wasted");
  PlainNumber(wasted);
  PrintLine("hours by your carelessness.");
  RefrigerationOffDamage();
}

void RefrigerationOffDamage() {
  if (state.cargoType == kOranges) {
    state.orangeDamage += static_cast<int>(std::floor(3 * Rnd()));
    PrintLine("     Sitting with the refer unit off is damaging the oranges.");
  }
  if (state.fuelOutParked == 1) {
    // The truck was standing: the scene that ran the chain goes on, and nobody drives off.
    state.fuelOutParked = 0;
    Pause(2);
    return;
  }
  Pause(6);
  PlayCue("start");
}

}  // namespace rw
