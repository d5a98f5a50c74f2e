#include "trip/setup.h"

#include <string>
#include <string_view>

#include "drive/hourly_loop.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/entry.h"
#include "shell/keys.h"
#include "shell/trip_state.h"
#include "sound/sound.h"
#include "trip/routes.h"

namespace rw {
namespace {

void ShowCargoChoices() {
  Locate(3, 1);
  PrintLine(" You are at the Los Angeles trucking terminal.");
  PrintLine(" Three types of cargo are available:");
  PrintLine();
  PadToTab(5);
  PrintLine("1--oranges  (highest profit if they don't spoil)");
  PadToTab(5);
  PrintLine("2--freight forwarding  (penalty for late delivery)");
  PadToTab(5);
  PrintLine("3--U.S. Mail  (lowest rate, but no hurry to arrive)");
  PrintLine();
  PrintLine(" The cargo is due in New York by 4 PM on Thursday.");
  PrintLine();
  Print(" Which type of cargo do you want ( 1, 2 or 3 )");
}

void ChooseCargo() {
  state.cargoType = static_cast<int16_t>(AskKey("123", ShowCargoChoices) - '0');
}

void AskForWeight() {
  for (;;) {
    Locate(13, 1);
    PrintLine(" How many pounds will you carry (40,000 is the legal limit)");
    EnterNumber(13, 61, state.cargoWeight);
    if (state.cargoWeight >= 25000) return;
    PrintLine(" You can't make a living on half a load.");
  }
}

void LoadTheTruck() {
  Locate(15, 5);
  PrintLine("They are loading your truck now.");
  PlayCue("load");
  LoadRouteTables();
  state.tireRisk = 10;
  state.fuel = 190;
  state.nextLeg = 1;
  state.spareTire = 1;
  state.speedLimit = 55;
  state.tripsMade += 1;
}

// The trailer holds 50,000 pounds; anything over the legal 40,000 is for the scales to judge.
void CutToWhatFits() {
  if (state.cargoWeight <= 50000) return;
  state.cargoWeight = 50000;
  PrintLine(" 50,000 pounds of cargo has filled your trailer!");
  Pause(2);
}

// The first tank was put on the bill when the trip began; this is only the receipt.
void PayForFirstTank() {
  PlayCue("bell");
  PlayCue("gas");
  PlayCue("pay");
  Locate(3, 1);
  Print(" You paid ");
  Print("$190.00");
  PrintLine(" for a nearly full tank of diesel fuel.");
  PrintLine();
}

bool WantsNewTires() {
  return AskKey("yn", [] {
           Locate(5, 1);
           Print(" Two of your tires are worn.  Do you want replacements ( Y or N )?");
         }) == 'y';
}

// One round of the tire questions. False when the answers make no sense; otherwise `fitted`
// is how many tires go on the truck. Nothing changes on a rejected round.
bool TryToBuyTires(float& fitted) {
  Locate(6, 1);
  PrintLine(" A new tire costs $200.00.  A retread costs $100.00.");
  Print("     Which type do you want");
  std::string answer;
  EnterText(7, 30, answer);
  char type = answer.empty() ? '\0' : answer[0];
  if (type >= 'A' && type <= 'Z') type = static_cast<char>(type - 'A' + 'a');
  Locate(8, 1);
  PrintLine("     How many");
  float count = 0;
  EnterNumber(8, 15, count);

  // Only two tires are worn: a third new one is kept as a new spare.
  if (count == 3 && type == 'n') {
    state.spareTire = 2;
    state.tripExpenses += 200;
    count = 2;
  }
  if (count < 0 || count > 2) return false;
  fitted = count;
  if (count == 0) return true;  // nothing bought, whatever the type
  if (type == 'r') {
    state.tireRisk -= 3 * count;
    state.tripExpenses += 100 * count;
    return true;
  }
  if (type == 'n') {
    state.tireRisk -= 4 * count;
    state.tripExpenses += 200 * count;
    return true;
  }
  return false;
}

// Asked again until the answers make sense; how many tires were fitted (0 when none).
float BuyTires() {
  for (;;) {
    if (!WantsNewTires()) return 0;
    float fitted = 0;
    if (TryToBuyTires(fitted)) return fitted;
    Locate(9, 1);
    PrintLine(" I did not understand your answers.");
    PrintLine(" Let's try again!");
  }
}

void FitTires(float fitted) {
  if (fitted == 0) return;
  PlayCue("chngtire");
  if (fitted == 2) PlayCue("chngtire");
  PlayCue("pay");
}

void ChooseRoute() {
  const char answer = AskKey("nms", [] {
    Locate(10, 1);
    PrintLine(" You may choose the Northern, Middle or Southern route.");
    Locate(11, 1);
    Print("     Which route do you choose ( N, M or S )");
  });
  PlayCue("start");
  // The northern road is watched hardest, the southern one least.
  switch (answer) {
    case 'n':
      state.route = 1;
      state.policeLevel = 4;
      break;
    case 'm':
      state.route = 0;
      state.policeLevel = 2;
      break;
    default:
      state.route = 2;
      state.policeLevel = 1;
      break;
  }
}

}  // namespace

void SetUpTrip() {
  Cls();
  state.tripExpenses = 190;  // the first tank of fuel
  state.odometer = 0;
  state.hoursAwake = 3;
  state.sleepTotal = 7;
  state.elapsedHours = 0;
  ShowClock();
  ChooseCargo();
  AskForWeight();
  LoadTheTruck();
  CutToWhatFits();
  ++state.elapsedHours;  // loading takes an hour
  Cls();
  ShowClock();
  PayForFirstTank();
  FitTires(BuyTires());
  ChooseRoute();
  // On to the road without clearing the screen: the first speed question joins this one.
  HourlyLoop();
}

}  // namespace rw
