// New York: the warehouse, the account of the trip, the verdicts, and another trip or the end.

#include <cmath>
#include <string>

#include "settlement/settlement.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/control.h"
#include "shell/keys.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"

namespace rw {
namespace {

struct TripTime {
  int days = 0;
  int hours = 0;
};

void Welcome() {
  PlayAmbientCue();
  PlayCue("stp");
  Cls();
  Locate(12, 37);
  PrintLine(" WELCOME");
  Locate(13, 40);
  PrintLine(" TO");
  Locate(14, 36);
  PrintLine(" NEW YORK");
  Pause(1.5f);
  Cls();
  PlayCue("horn");
  PlayCue("horn");
  PlayCue("horn2");
  PlayCue("horn");
  ShowClock();
  Locate(5, 1);
}

// The warehouse takes no loads from 6 PM to 5 AM; a truck that comes in then waits for the
// doors to open at 8. The account below is written from where the clock line leaves the cursor.
void WaitForTheWarehouse() {
  const int h = state.elapsedHours % 24;  // 0 is 8 AM
  if (h < 10 || h > 21) return;
  PrintLine(" The warehouse is closed for the night.  Come back tomorrow.");
  state.elapsedHours += 24 - h;
  Pause(2);
  ShowClock();
}

TripTime TimeOfTheTrip() {
  TripTime time;
  time.days = state.elapsedHours / 24;  // hours never run backwards: these are whole days
  time.hours = state.elapsedHours - 24 * time.days;
  return time;
}

// A single hour left over is not worth mentioning.
void ShowTripTime(const TripTime& time) {
  Print(" You completed the trip in");
  PlainNumber(time.days);
  Print("days");
  if (time.hours > 1) {
    Print(" &");
    PlainNumber(time.hours);
    PrintLine("hours.");
  } else {
    PrintLine(".");
  }
}

// The truck is paid for by the day, and a started day counts as a whole one.
void ChargeTheTruck(const TripTime& time) {
  PrintUsingLine("     Trip expenses totaled $#,###.##", {state.tripExpenses});
  const int payment = 85 * time.days + 85;
  PrintUsingLine("     Truck payment, insurance and taxes cost $#,###",
                 {static_cast<double>(payment)});
  state.tripExpenses += static_cast<float>(payment);
}

// Oranges left on the road past four days rot a little more with every extra day, by chance.
void PayForOranges(const TripTime& time) {
  const int k = static_cast<int>(std::floor(Rnd() * 3.0f));
  const int extra = (time.days - 4) * k;
  if (extra > 0) state.orangeDamage += extra;
  if (state.orangeDamage > 6) {
    PrintLine(" Your oranges have spoiled.  Haul them to the dump!");
    state.tripProfit = -50.0f;  // the dump charges for taking them
    return;
  }
  PrintLine(" Collect six-and-a-half cents per pound for good oranges.");
  state.tripProfit = state.cargoWeight * 0.065f;
  PrintUsingLine("     Total for the load: $#,###.##", {state.tripProfit});
  if (state.orangeDamage < 1) return;
  // Each unit of damage is five percent of the load.
  PrintUsingLine("     Part of the load is damaged.  Subtract ##%.",
                 {static_cast<double>(state.orangeDamage * 5)});
  state.tripProfit -= state.tripProfit * static_cast<float>(state.orangeDamage) / 20.0f;
  PrintUsingLine("     Net payment is $#,###.##.", {state.tripProfit});
}

// Freight is due by Thursday 4 PM; from Friday 7 AM on the forwarder takes a tenth off.
void PayForFreight() {
  state.tripProfit = state.cargoWeight * 0.05f;
  PrintLine(" Collect five cents a pound for freight.");
  PrintUsingLine("     Total for load = $#,###.##", {state.tripProfit});
  if (state.elapsedHours < 95) return;
  PrintLine("     You're late!!  Subtract ten percent penalty.");
  state.tripProfit -= state.tripProfit / 10.0f;
}

// The mail is never late and never damaged, and the postmaster shows no bill.
void PayForMail() {
  PrintLine(" Postmaster pays 4.75 cents per pound on delivery.");
  state.tripProfit = state.cargoWeight * 0.0475f;
}

void PayForTheLoad(const TripTime& time) {
  switch (state.cargoType) {
    case kOranges:
      PayForOranges(time);
      break;
    case kFreight:
      PayForFreight();
      break;
    default:
      PayForMail();
      break;
  }
}

// A loss that leaves the summed profit of all trips below nothing ends the game.
void ShowTheProfitOrGoBankrupt() {
  state.tripProfit -= state.tripExpenses;
  state.totalProfit += state.tripProfit;
  if (state.tripProfit >= 0) {
    PrintUsingLine("Your net profit this trip was $#,###.##", {state.tripProfit});
    if (state.tripProfit > 100) PrintLine("     GOOD   WORK  !!");
    return;
  }
  PrintUsingLine("Bad trip. . . You lost $#,###.##", {-state.tripProfit});
  if (state.totalProfit < 0) {
    PrintLine("     You are bankrupt !!!");
    RepossessTheRig();
  }
}

void ShowTheAverage() {
  const float average = state.totalProfit / state.tripsMade;
  if (state.tripsMade > 1) {
    PrintUsingLine("     Your average profit has been $#,###.##", {average});
  }
  if (state.tripProfit < 200 || average < 250) {
    PrintLine("     You'd make more money washing dishes !");
  }
}

[[noreturn]] void OfferAnotherTrip() {
  PrintLine();
  PrintLine();
  Print(" Do you want to make another trip ( Y or N ) ? ");
  const char answer = WaitForKey("yn");
  PrintLine(std::string(1, answer));
  if (answer == 'n') Farewell();
  throw kAnotherTrip;
}

}  // namespace

void ArriveInNewYork() {
  Welcome();
  WaitForTheWarehouse();
  PlayCue("load");
  PrintLine();
  const TripTime time = TimeOfTheTrip();
  ShowTripTime(time);
  ChargeTheTruck(time);
  PrintLine();
  PayForTheLoad(time);
  PrintLine();
  ShowTheProfitOrGoBankrupt();
  ShowTheAverage();
  OfferAnotherTrip();
}

}  // namespace rw
