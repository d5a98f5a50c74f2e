// The truck stop: fuel, a tire when the spare has been used, and the only sleep of the road.
// An oranges driver who slept may come back for more fuel, since the trailer's refrigeration
// drinks from the tank all night.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

#include "events/event_rules.h"
#include "events/events.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/entry.h"
#include "shell/keys.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"

namespace rw {
namespace {

constexpr float kTankHolds = 200.0f;

// What the books and the clock can hold, worked out after the scene.
double MostGallonsPayable(int priceCents);
double LongestRest();

// A question asked once: its key when it is one of `keys`, else none (0).
char KeyOnce(std::string_view keys) {
  GetKey();
  return KeyIsOneOf(keys) ? state.keyText[0] : '\0';
}

bool WantsToStop() {
  Print(" Truck stop ahead.  Do you want to stop ( Y or N ) ? ");
  return WaitForKey("yn") == 'y';
}

// The pump: a price, the gallons, and the bill.
void BuyFuel(bool laterPass) {
  const int priceCents = static_cast<int>(std::floor(Rnd() * 35.0f)) + 85;
  // Coming back for more is announced by the bell rather than the arrival.
  PlayCue(laterPass ? "bell" : "gsb");
  Locate(9, 1);
  PrintUsingLine(" Diesel fuel costs $#.## per gallon.", {priceCents / 100.0f});
  Locate(10, 1);
  PrintLine("     How many gallons do you want");
  float gallons = 0;
  EnterNumber(10, 35, gallons, -FLT_MAX, MostGallonsPayable(priceCents));
  if (gallons > 0) PlayCue("gas");
  PlayGetloadChance();
  PlayCue("pay");
  if (gallons > 0) {
    // Pays for every gallon typed: the tank spills the rest.
    const float bill = static_cast<float>(priceCents) * gallons / 100.0f;
    PrintUsingLine("Pay $###.##", {bill});
    state.tripExpenses += bill;
    state.fuel += gallons;
  }
  Print(" So far, you have spent ");
  PrintUsingLine(state.centsFormat, {state.tripExpenses});
}

// The attendant lets a gallon's slop go before he calls it a spill.
void SpillTheOverflow() {
  if (state.fuel <= kTankHolds + 1.0f) return;
  Pause(3.1f);
  PlayCue("spill");
  Print(" Your tank only holds 200 gallons --");
  PlainNumber(std::floor(state.fuel - kTankHolds));
  PrintLine(" gallons spilled !!");
  state.fuel = kTankHolds;
}

// Only a driver whose spare is gone is offered a tire. A key that is neither a new tire nor a
// retread starts the offer over, prices and all.
void OfferTire() {
  if (state.spareTire > 0) return;
  const float newTire = std::floor(Rnd() * 50.0f) + 200.0f;
  const float retread = std::floor(Rnd() * 70.0f) + 100.0f;
  const auto showPrices = [newTire, retread] {
    Locate(12, 1);
    PrintUsingLine(" A new tire costs $###.##.     A retread costs $###.##.", {newTire, retread});
    Print("     Do you want to buy a tire ( Y or N )?");
  };
  char tire = '\0';
  while (tire == '\0') {
    if (AskKey("yn", showPrices) == 'n') {
      PrintLine();
      return;
    }
    Locate(14, 1);
    Print(" Do you want to buy a New tire or a retread ( N or R )");
    tire = KeyOnce("nr");
  }
  if (tire == 'n') {
    state.tripExpenses += newTire;
    state.tireRisk -= 4.0f;
  } else {
    state.tripExpenses += retread;
    state.tireRisk -= 3.0f;
  }
  PlayCue("chngtire");
  state.spareTire += 1.0f;
  PlayCue("pay");
}

bool WantsToSleep() {
  return AskKey("yn", [] {
           Locate(15, 1);
           Print(" Do you want to get some sleep ( Y or N ) ? ");
         }) == 'y';
}

bool ItIsNight() {
  // The trip's hour 0 is 8 A M, so 12 to 21 are 8 P M to 5 A M.
  const int hour =
      state.elapsedHours - 24 * static_cast<int>(std::floor(state.elapsedHours / 24.0f));
  return hour >= 12 && hour <= 21;
}

// The refrigeration unit runs all the while the driver sleeps, seven gallons an hour.
void RunTheTrailerCold(float hours) {
  if (state.cargoType != kOranges) return;
  state.fuel -= 7.0f * hours;
  if (state.fuel >= 0) return;
  state.fuel = 0;
  PlayCue("badcool");
  state.fuelOutParked = 1;
  RefrigerationOffDamage();
}

void Sleep(float hours) {
  Cls();
  const bool night = ItIsNight();
  const int snores = static_cast<int>(std::nearbyint(hours));
  for (int hour = 0; hour < snores; ++hour) PlayCue(night ? "snore" : "bsnore");
  state.elapsedHours = Rounded(state.elapsedHours + hours);
  RunTheTrailerCold(hours);
  float realSleep = hours;
  if (!night) {
    // Trucks coming and going all day: about half the hours count.
    realSleep = std::floor(hours / 2.0f + 0.6f);
    Print(" Thanks to the daytime noise, you got only");
    PlainNumber(realSleep);
    PrintLine("hours real sleep.");
  }
  state.sleepTotal = Rounded(state.sleepTotal + realSleep);
  if (realSleep > 3.0f) {
    state.hoursAwake = 0;
  } else {
    state.hoursAwake = Rounded(state.hoursAwake / 2.0f);
  }
  PlayCue("wake");
  Cls();
  ShowClock();
  Locate(5, 1);
  PrintLine(" Time to hit the road again.");
}

// The rest: the hours are typed, and less than one is no sleep at all. True when the driver
// slept.
bool Rest() {
  Locate(16, 1);
  Print("     How many hours of rest");
  float hours = 0;
  EnterNumber(16, 30, hours, -FLT_MAX, LongestRest());
  if (hours < 1.0f) return false;
  Sleep(hours);
  return true;
}

// Declining sleep leaves on a cleared screen under the clock line.
void LeaveAwake() {
  Cls();
  ShowClock();
  Locate(5, 1);
}

bool WantsMoreFuel() {
  const char answer = AskKey("yn", [] {
    Print(" You now have");
    PlainNumber(std::floor(state.fuel));
    PrintLine("gallons of fuel.");
    Print(" Do you want to buy more ( Y or N ) ? ");
  });
  PrintLine(std::string(1, answer));
  return answer == 'y';
}

// One pass of a visit: the pump, a tire, the stop's hour and the sleep. True when the driver
// comes back to the pump.
bool OnePassOfTheVisit(bool laterPass) {
  BuyFuel(laterPass);
  SpillTheOverflow();
  OfferTire();
  ++state.elapsedHours;  // a stop always costs an hour
  state.hoursSinceStop = 0;
  if (!WantsToSleep()) {
    LeaveAwake();
    return false;
  }
  if (!Rest()) return false;
  return state.cargoType == kOranges && WantsMoreFuel();
}

}  // namespace

void TruckStop() {
  if (!WantsToStop()) {
    // The offer comes back next hour: the count since the last stop is left as it is.
    ++state.hoursAwake;
    return;
  }
  bool laterPass = false;
  while (OnePassOfTheVisit(laterPass)) laterPass = true;
  PlayCue("start");
}

namespace {

constexpr double kMostHours = 32767.0;  // the clock and the sleep count are 16-bit

// The bill is worked in singles as price x gallons / 100 and goes on the running total; both
// must stay finite however many gallons are typed. A millionth is kept back for the roundings.
double MostGallonsPayable(int priceCents) {
  const double room = std::min(static_cast<double>(FLT_MAX),
                               (static_cast<double>(FLT_MAX) - state.tripExpenses) * 100.0);
  return room / priceCents * (1.0 - 1e-6);
}

// A rest of an hour or more must leave the clock and the sleep count within their 16-bit
// range, and the clock with room for the rest of the trip: the hours still to come after a rest
// are not typed at any question, so nothing could refuse them later. A shorter rest is no sleep
// and is never refused.
double LongestRest() {
  const double room = std::min(kMostHours - kHoursKeptForTheRoad - state.elapsedHours,
                               kMostHours - state.sleepTotal);
  return std::max(room, static_cast<double>(std::nextafter(1.0f, 0.0f)));
}

}  // namespace

}  // namespace rw
