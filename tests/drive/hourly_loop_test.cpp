// The road hour by hour: the speed question and its cap, the accident, flat-tire and speeding
// rolls, fuel and miles, the dashboard, and the arrival.

#include "drive/hourly_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"
#include "trip/routes.h"

namespace rw::testing {
namespace {

const std::string kSpeedQuestion = " How fast do you wish to go ( 20 - 100 )";
// The question with the entry's "? " at column 43 and what was typed behind it.
std::string SpeedRow(const std::string& typed) { return kSpeedQuestion + "  ? " + typed; }

class HourlyLoopTest : public SceneTest {
 protected:
  // The record as the trip setup hands it to the road.
  void StartTrip(int route) {
    LoadRouteTables();
    state.tripExpenses = 190;
    state.odometer = 0;
    state.hoursAwake = 3;
    state.sleepTotal = 7;
    state.elapsedHours = 1;
    state.tireRisk = 10;
    state.fuel = 190;
    state.nextLeg = 1;
    state.spareTire = 1;
    state.speedLimit = 55;
    state.tripsMade = 1;
    state.cargoType = kMail;
    state.cargoWeight = 40000;
    state.route = static_cast<int16_t>(route);
    static const int16_t kPoliceLevel[] = {2, 4, 1};
    state.policeLevel = kPoliceLevel[route];
  }

  // The truck at a mile of its route, every waypoint before it already behind it.
  void PlaceTruckAt(int mile) {
    state.odometer = static_cast<int16_t>(mile);
    state.nextLeg = 1;
    while (state.legMile[state.nextLeg][state.route] <= mile) ++state.nextLeg;
  }

  Ending Drive() {
    return Run([] { HourlyLoop(); });
  }
};

constexpr int kMiddle = 0;
constexpr int kNorthern = 1;
constexpr int kSouthern = 2;

TEST_F(HourlyLoopTest, OneHourAtSeventyFromTheSpeedQuestionToTheNextOne) {
  StartTrip(kMiddle);
  // What the trip setup left on the screen stays under the first questions.
  Locate(3, 1);
  PrintLine(" You paid $190.00 for a nearly full tank of diesel fuel.");
  host.TypeLine("70");
  Draws({
      0.5f,   // weather of the first hour: 1,500 of 3,000, clear
      0.5f,   // accident: 5,000,000 is not below 70 x 70
      0.5f,   // flat tire: 100 is not above 500,000 x r
      0.9f,   // the police: 14 x 14 is below 900 x r, no stop
      0.26f,  // the road sound: 12 of 45, the horse
      0.75f,  // fuel gauge: 155 - 4 + 7.5
      0.5f,   // weather of the next hour
  });
  struct AtTheCue {
    int odometer;
    int elapsedHours;
    float fuel;
  } atCue{};
  host.onCommand = [&atCue](const std::string&) {
    atCue = {state.odometer, state.elapsedHours, state.fuel};
  };
  ASSERT_EQ(Drive(), Ending::kOutOfKeys);  // at the speed question of the next hour
  ExpectDrawsUsedUp();

  // The first hour asks over the setup's screen: rested, clear, the road out of Los Angeles.
  const Screenful& asked = host.screensAtKeys.front();
  EXPECT_EQ(asked[3], " You paid $190.00 for a nearly full tank of diesel fuel.");
  EXPECT_EQ(asked[5], " Cruising on I-15 in California");
  EXPECT_EQ(asked[6], " You are feeling rested & rearing to go.");
  EXPECT_EQ(asked[7], " Current weather: clear & dry");
  EXPECT_EQ(asked[9], kSpeedQuestion + "  ?");

  // 70 is 15 off 55: two miles to the gallon, 35 gallons for the hour's 70 miles.
  EXPECT_EQ(state.speed, 70);
  EXPECT_EQ(state.fuelBurned, 35.0f);
  EXPECT_EQ(state.fuel, 155.0f);
  EXPECT_EQ(state.odometer, 70);
  EXPECT_EQ(state.elapsedHours, 2);
  EXPECT_EQ(state.hoursAwake, 4);
  EXPECT_EQ(state.hoursSinceStop, 2);
  EXPECT_EQ(state.ticketCount, 0);

  // One road sound, heard once the hour is counted and its miles are on the odometer.
  EXPECT_EQ(host.Cues(), std::vector<std::string>{"horse"});
  EXPECT_EQ(atCue.odometer, 70);
  EXPECT_EQ(atCue.elapsedHours, 2);
  EXPECT_EQ(atCue.fuel, 155.0f);

  // The clock waits on a cleared screen that holds only its own line.
  ASSERT_NO_FATAL_FAILURE(ExpectWaits(host, {1.2}));
  const Screenful& clock = host.screensAtWaits[0];
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(clock[row], "") << row;

  const Screenful screen = Snap();
  EXPECT_EQ(screen[1], ClockRow("Monday", " 10 A M"));
  EXPECT_EQ(RowText(1).substr(47, 6), "Time: ");
  EXPECT_EQ(screen[2], " Approximate fuel: 158" + std::string(13, ' ') + "Speed:  70");
  EXPECT_EQ(RowText(2).substr(35, 7), "Speed: ");
  EXPECT_EQ(screen[3], "        Odometer:  70" + std::string(8, ' ') + "Miles to go:  2780");
  EXPECT_EQ(RowText(3).substr(29, 13), "Miles to go: ");
  EXPECT_EQ(screen[4], "");  // Barstow is 20 miles on
  EXPECT_EQ(screen[5], " Cruising on I-15 in California");
  EXPECT_EQ(screen[6], " You are feeling fine");
  EXPECT_EQ(screen[7], " Current weather: clear & dry");
  EXPECT_EQ(screen[8], "");
  EXPECT_EQ(screen[9], kSpeedQuestion + "  ?");
  EXPECT_EQ(screen[10], "");
}

TEST_F(HourlyLoopTest, TheFuelGaugeIsOffByADrawnFewGallonsRoundedDown) {
  struct Case {
    float gauge;
    std::string shown;
  } cases[] = {
      {0.0f, " Approximate fuel: 173"},   // 177.78 - 4
      {0.99f, " Approximate fuel: 183"},  // 177.78 + 5.9
      {0.05f, " Approximate fuel: 174"},  // 177.78 - 3.5
  };
  for (const Case& c : cases) {
    Fresh();
    StartTrip(kSouthern);
    host.TypeLine("55");
    Draws({0.1f, 0.5f, 0.5f, 0.5f, c.gauge, 0.1f});
    ASSERT_EQ(Drive(), Ending::kOutOfKeys) << c.gauge;
    ExpectDrawsUsedUp();
    EXPECT_EQ(Row(2).substr(0, c.shown.size()), c.shown) << c.gauge;
    EXPECT_EQ(RowText(2).substr(35, 10), "Speed:  55") << c.gauge;
  }
}

// The accident is the first roll of the hour; when it happens nothing else of the hour does.
TEST_F(HourlyLoopTest, TheAccidentRiskIsTheSpeedSquaredTimesFatigueAndWeather) {
  struct Case {
    const char* label;
    int speed;
    int hoursAwake;
    int odometer;
    float weather;
    float roll;
    bool accident;
  } cases[] = {
      // Rested and clear at 55: a risk of 3,025 in 10,000,000.
      {"55 rested, clear, just under", 55, 3, 0, 0.1f, 0.000302f, true},
      {"55 rested, clear, just over", 55, 3, 0, 0.1f, 0.000303f, false},
      // Exhausted in a blizzard at 70: 24,500,000, more than any draw.
      {"70 exhausted in a blizzard", 70, 20, 2000, 0.99f, 0.99999f, true},
      {"70 exhausted, clear", 70, 20, 0, 0.1f, 0.0489f, true},  // 490,000
      {"70 exhausted, clear, over", 70, 20, 0, 0.1f, 0.0491f, false},
  };
  for (const Case& c : cases) {
    Fresh();
    StartTrip(kMiddle);
    state.hoursAwake = static_cast<int16_t>(c.hoursAwake);
    PlaceTruckAt(c.odometer);
    host.TypeLine(std::to_string(c.speed));
    // The rest of the draws only have to keep every other roll quiet.
    Draws({c.weather, c.roll, 0.5f, 0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    const Ending ending = Drive();
    EXPECT_NE(ending, Ending::kOutOfDraws) << c.label;
    EXPECT_NE(ending, Ending::kReturned) << c.label;
    EXPECT_EQ(state.speed, c.speed) << c.label;
    // An accident ends the trip before the hour is counted or driven.
    EXPECT_EQ(state.elapsedHours, c.accident ? 1 : 2) << c.label;
    EXPECT_EQ(state.odometer, c.odometer + (c.accident ? 0 : c.speed)) << c.label;
  }
}

// Worn tires and miles against the route's police level: the northern road has the fewest flats.
TEST_F(HourlyLoopTest, AFlatTireWhenTheWearBeatsThePoliceLevelTimesAQuarterMillionDraws) {
  struct Case {
    const char* label;
    int route;
    float roll;
    bool flat;
  } cases[] = {
      // Wear at mile 0 with worn tires: 10 x 10 = 100.
      {"southern, under 100 / 250,000", kSouthern, 0.00039f, true},
      {"southern, over 100 / 250,000", kSouthern, 0.00041f, false},
      // Counted on the odometer before the hour's 55 miles, which would make the wear 124.5.
      {"southern, under what the hour's miles would give", kSouthern, 0.00045f, false},
      {"northern, under 100 / 1,000,000", kNorthern, 0.000099f, true},
      {"northern, over 100 / 1,000,000", kNorthern, 0.00011f, false},
  };
  for (const Case& c : cases) {
    Fresh();
    StartTrip(c.route);
    host.TypeLine("55");
    Draws({0.1f, 0.5f, c.roll, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    ASSERT_EQ(Drive(), Ending::kOutOfKeys) << c.label;
    const std::vector<std::string> cues = host.Cues();
    const bool blew = !cues.empty() && cues.front() == "flt";
    EXPECT_EQ(blew, c.flat) << c.label;
  }
}

// The police look at the truck only well above the limit, sooner where they are thicker.
TEST_F(HourlyLoopTest, SpeedingIsCheckedFromTenOverTheLimitLessThePoliceLevel) {
  struct Case {
    int route;
    int speed;
    bool checked;
  } cases[] = {
      {kNorthern, 61, false}, {kNorthern, 62, true},  {kMiddle, 63, false},
      {kMiddle, 64, true},    {kSouthern, 64, false}, {kSouthern, 65, true},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.route) + " at " + std::to_string(c.speed);
    Fresh();
    StartTrip(c.route);
    host.TypeLine(std::to_string(c.speed));
    // A check with a draw of 0 always stops the truck; every later 0 is harmless.
    Draws({0.1f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(Drive(), Ending::kOutOfKeys) << label;
    EXPECT_EQ(state.ticketCount, c.checked ? 1 : 0) << label;
  }
}

TEST_F(HourlyLoopTest, TheSpeedIsCutToHalfAgainTheLimit) {
  struct Case {
    int limit;
    std::string typed;
    int speed;
  } cases[] = {
      {55, "90", 82}, {55, "82", 82}, {55, "83", 82}, {35, "90", 52},
      {35, "52", 52}, {45, "70", 67}, {45, "67", 67},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.limit) + ": " + c.typed;
    Fresh();
    StartTrip(kMiddle);
    state.speedLimit = static_cast<int16_t>(c.limit);
    host.TypeLine(c.typed);
    Draws({0.1f});  // the weather; the hour's first roll runs out of draws
    ASSERT_EQ(Drive(), Ending::kOutOfDraws) << label;
    EXPECT_EQ(state.speed, c.speed) << label;
    EXPECT_EQ(Row(9), SpeedRow(c.typed)) << label;
    const bool cut = std::stoi(c.typed) > c.speed;
    EXPECT_EQ(Row(10), cut ? " You can only get the old rig to go " + std::to_string(c.speed) +
                                 " MPH on this road."
                           : "")
        << label;
  }
}

TEST_F(HourlyLoopTest, ASpeedBelowTwentyIsAskedForAgain) {
  struct Case {
    std::vector<std::string> typed;
    int speed;
    int asked;
  } cases[] = {
      {{"0", "20"}, 20, 2},   {{"", "20"}, 20, 2}, {{"19", "", "55"}, 55, 3},
      {{"-30", "20"}, 20, 2}, {{"20"}, 20, 1},
  };
  for (const Case& c : cases) {
    const std::string label = c.typed.front() + " then " + c.typed.back();
    Fresh();
    StartTrip(kMiddle);
    for (const std::string& line : c.typed) host.TypeLine(line);
    int asked = 0;
    host.beforeKey = [&asked] {
      if (CursorRow() == 9 && CursorCol() == 45) ++asked;  // just behind a fresh "? "
    };
    Draws({0.1f});
    ASSERT_EQ(Drive(), Ending::kOutOfDraws) << label;
    EXPECT_EQ(state.speed, c.speed) << label;
    EXPECT_EQ(asked, c.asked) << label;
    // The reminder stays on the row under the entry while the question is asked again.
    EXPECT_EQ(Row(10), c.asked > 1 ? " Your have to go at least 20 --" : "") << label;
  }
}

TEST_F(HourlyLoopTest, FuelBurnsByTheMileageOfTheHoursSpeed) {
  struct Case {
    int speed;
    float burned;
  } cases[] = {
      {55, 55.0f / 4.5f},  // the best mileage, at the old national limit
      {67, 67.0f / 2.1f},  // 12 off: 2.1 miles a gallon
      {68, 68.0f / 2.0f},  // 13 off and more: 2.0
      {20, 20.0f / 2.0f}, {45, 45.0f / 2.5f},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.speed);
    Fresh();
    StartTrip(kSouthern);
    // A higher limit keeps the police out of it: only the speed sets the mileage.
    state.speedLimit = 60;
    host.TypeLine(label);
    Draws({0.1f, 0.5f, 0.5f});  // weather, accident, flat tire; the road sound runs out
    ASSERT_EQ(Drive(), Ending::kOutOfDraws) << label;
    ExpectDrawsUsedUp();
    EXPECT_NEAR(state.fuelBurned, c.burned, 0.0001f) << label;
    EXPECT_NEAR(state.fuel, 190.0f - c.burned, 0.0001f) << label;
    EXPECT_EQ(state.odometer, c.speed) << label;
  }
}

TEST_F(HourlyLoopTest, AConstructionLimitLastsOneHourAndTheDetourLimitStays) {
  for (int limit : {35, 45}) {
    Fresh();
    StartTrip(kMiddle);
    state.speedLimit = static_cast<int16_t>(limit);
    host.TypeLine("30");
    Draws({0.1f, 0.5f, 0.5f, 0.5f, 0.5f, 0.1f});
    ASSERT_EQ(Drive(), Ending::kOutOfKeys) << limit;
    ExpectDrawsUsedUp();
    EXPECT_EQ(state.speedLimit, limit < 40 ? 55 : 45) << limit;
  }
}

// The total reached exactly is not New York; the hour that passes it is, and whatever
// waypoint lay in that last stretch is never announced.
TEST_F(HourlyLoopTest, TheTripArrivesOnlyWhenTheOdometerPassesTheTotal) {
  StartTrip(kMiddle);
  PlaceTruckAt(2795);  // the Holland Tunnel ahead at 2,840
  // A waypoint inside the last hour's miles.
  state.legMile[21][kMiddle] = 2900;
  state.legPlace[21][kMiddle] = "Canal Street";
  host.TypeLine("55");
  host.TypeLine("55");
  Draws({0.1f, 0.5f, 0.5f, 0.5f, 0.5f, 0.1f,  // the hour to 2,850
         0.5f, 0.5f,                          // accident and flat rolls of the last hour
         0.1f, 0.5f, 0.9f, 0.3f, 0.7f, 0.2f, 0.6f, 0.4f});
  const Ending ending = Drive();
  EXPECT_NE(ending, Ending::kReturned);
  EXPECT_NE(ending, Ending::kOutOfDraws);

  ASSERT_GE(host.screensAtKeys.size(), 4u);
  const Screenful& another = host.screensAtKeys[3];  // the first key of the second speed
  EXPECT_EQ(another[3], "        Odometer:  2850" + std::string(6, ' ') + "Miles to go:  0");
  EXPECT_EQ(another[5], " Cruising on New York streets");
  EXPECT_EQ(another[9], kSpeedQuestion + "  ?");

  EXPECT_EQ(state.odometer, 2905);
  EXPECT_EQ(state.nextLeg, 21);
  auto announces = [](const Screenful& screen) {
    return screen[4].find("Canal Street") != std::string::npos ||
           screen[3].find("Miles to go: -55") != std::string::npos;
  };
  for (const auto* screens : {&host.screensAtKeys, &host.screensAtWaits, &host.screensAtCues}) {
    for (const Screenful& screen : *screens) EXPECT_FALSE(announces(screen));
  }
  EXPECT_FALSE(announces(Snap()));
}

TEST_F(HourlyLoopTest, TwoWaypointsInOneHourAreBothPassedBeforeTheRoad) {
  StartTrip(kSouthern);
  PlaceTruckAt(2199);  // the Georgia border at 2,200, Atlanta at 2,255
  host.TypeLine("56");
  Draws({0.1f, 0.5f, 0.5f, 0.5f, 0.5f, 0.1f});
  ASSERT_EQ(Drive(), Ending::kOutOfKeys);
  ExpectDrawsUsedUp();
  EXPECT_EQ(state.odometer, 2255);
  EXPECT_EQ(state.nextLeg, 17);
  // The shorter name over the longer one: the end of the first stays behind the second.
  EXPECT_EQ(Row(4), " You have just passed Atlanta border");
  EXPECT_EQ(Row(5), " Cruising on I-85 in Georgia");
  EXPECT_EQ(Row(9), kSpeedQuestion + "  ?");
}

// Flagstaff's construction zone sets 35; Gallup, reached in the same hour, sets 55 again
// before its own event, so the next speed question goes by 55.
TEST_F(HourlyLoopTest, AConstructionZoneEndsAtTheNextWaypointEvenWithinTheHour) {
  struct Case {
    int odometer;
    std::vector<float> eventDraws;
    int limit;
    int speed;
  } cases[] = {
      {440, {0.7f}, 35, 52},        // the zone alone: 60 is cut to 52
      {620, {0.7f, 0.2f}, 55, 60},  // the zone, then the closed weigh station at Gallup
  };
  for (const Case& c : cases) {
    Fresh();
    StartTrip(kMiddle);
    state.odometer = static_cast<int16_t>(c.odometer);
    state.nextLeg = 3;  // Flagstaff, 3.65
    host.TypeLine("60");
    random.draws.assign(c.eventDraws.begin(), c.eventDraws.end());
    random.draws.push_back(0.1f);  // the weather; the accident roll runs out
    ASSERT_EQ(Drive(), Ending::kOutOfDraws) << c.odometer;
    ExpectDrawsUsedUp();
    EXPECT_EQ(host.screensAtWaits.front()[5], " Construction ahead !!") << c.odometer;
    EXPECT_EQ(state.speedLimit, c.limit) << c.odometer;
    EXPECT_EQ(state.speed, c.speed) << c.odometer;
  }
}

// The stop is offered once the hour's count passes 3, on the row under the weather.
TEST_F(HourlyLoopTest, ATruckStopIsOfferedEveryFourthHour) {
  for (int hoursSinceStop : {2, 3, 7}) {
    Fresh();
    StartTrip(kMiddle);
    state.hoursSinceStop = static_cast<int16_t>(hoursSinceStop);
    const bool offered = hoursSinceStop >= 3;
    if (offered) host.Type("n");
    host.TypeLine("55");
    Draws({0.1f});
    ASSERT_EQ(Drive(), Ending::kOutOfDraws) << hoursSinceStop;
    EXPECT_EQ(Row(8), offered ? " Truck stop ahead.  Do you want to stop ( Y or N ) ?" : "")
        << hoursSinceStop;
    EXPECT_EQ(state.hoursSinceStop, hoursSinceStop + 1) << hoursSinceStop;
    EXPECT_EQ(state.hoursAwake, offered ? 4 : 3) << hoursSinceStop;  // declining keeps him up
    EXPECT_EQ(state.speed, 55) << hoursSinceStop;
  }
}

// An empty tank stops the truck short: the miles before it ran dry are all the hour gives.
TEST_F(HourlyLoopTest, RunningDryCountsOnlyTheMilesTheTankHeld) {
  StartTrip(kMiddle);
  state.fuel = 10;  // 45 miles at 55 MPH's 4.5 to the gallon
  host.TypeLine("55");
  Draws({0.1f, 0.5f, 0.5f,  // weather, accident, flat tire
         0.5f, 0.5f,        // the empty tank's road sound and the hours wasted
         0.5f, 0.5f, 0.1f});
  ASSERT_EQ(Drive(), Ending::kOutOfKeys);
  ExpectDrawsUsedUp();
  EXPECT_EQ(state.odometer, 45);
  EXPECT_EQ(state.speed, 0);
  EXPECT_EQ(state.fuel, 55.0f);
  EXPECT_EQ(Row(2).substr(35), "Speed:  0");
  EXPECT_EQ(Row(3), "        Odometer:  45" + std::string(8, ' ') + "Miles to go:  2805");

  // Exactly empty is not out of fuel: 10 gallons carry the truck 20 miles at 20 MPH.
  Fresh();
  StartTrip(kMiddle);
  state.fuel = 10;
  host.TypeLine("20");
  Draws({0.1f, 0.5f, 0.5f, 0.5f, 0.5f, 0.1f});
  ASSERT_EQ(Drive(), Ending::kOutOfKeys);
  ExpectDrawsUsedUp();
  EXPECT_EQ(state.fuel, 0.0f);
  EXPECT_EQ(state.odometer, 20);
  EXPECT_EQ(host.Cues(), std::vector<std::string>{"rng"});
}

TEST_F(HourlyLoopTest, HourAfterHourTheSpeedQuestionIsAskedAtTheSameDepth) {
  StartTrip(kSouthern);
  state.nextLeg = 25;   // nothing left to pass but New York
  state.fuel = 100000;  // never runs dry
  const int hours = 60;
  std::vector<float> draws;
  for (int hour = 0; hour < hours; ++hour) {
    host.TypeLine("50");
    // weather (clear at this pace), accident, flat tire, road sound, fuel gauge
    draws.insert(draws.end(), {0.1f, 0.5f, 0.5f, 0.5f, 0.5f});
  }
  draws.push_back(0.1f);  // the weather of the hour after the last
  random.draws.assign(draws.begin(), draws.end());
  std::vector<std::uintptr_t> depths;
  host.beforeKey = [this, &depths] {
    // Every fourth hour a truck stop is offered on row 8: drive on.
    if (CursorRow() == 8) host.keys.push_front("n");
    if (CursorRow() == 9 && CursorCol() == 45) {
      const int marker = 0;
      depths.push_back(reinterpret_cast<std::uintptr_t>(&marker));
    }
  };
  ASSERT_EQ(Drive(), Ending::kOutOfKeys);
  ExpectDrawsUsedUp();
  EXPECT_EQ(state.elapsedHours, 1 + hours);
  EXPECT_EQ(state.odometer, 50 * hours);
  ASSERT_EQ(depths.size(), static_cast<size_t>(hours + 1));
  for (size_t hour = 1; hour < depths.size(); ++hour) EXPECT_EQ(depths[hour], depths[0]) << hour;
}

}  // namespace
}  // namespace rw::testing
