// The police: the hourly speeding roll, the stop with its ticket, hearing and fine, the radar
// trap and the construction zone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "events/events.h"
#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

constexpr int kNorthern = 1;
constexpr int kMiddle = 0;
constexpr int kSouthern = 2;

const std::string kSmokey = " Smokey is behind you with his lights on.  Pull over!";

class PoliceTest : public SceneTest {
 protected:
  // A trip under way at the limit of 55, the cursor on the row below the speed entry.
  void OnTheRoad(int route, int speed, int row = 10) {
    static constexpr int kPoliceLevel[] = {2, 4, 1};
    state.route = static_cast<int16_t>(route);
    state.policeLevel = static_cast<int16_t>(kPoliceLevel[route]);
    state.speed = static_cast<int16_t>(speed);
    state.speedLimit = 55;
    state.elapsedHours = 20;
    state.hoursAwake = 6;
    state.tripExpenses = 190;
    Locate(row, 1);
  }
};

TEST_F(PoliceTest, AStopSirensTicketsHoldsForTheHearingAndFines) {
  OnTheRoad(kNorthern, 70);
  state.ticketCount = 1;
  // Siren 2; the rate 2 x .75 x 5 = 7.5 and the base (1 + 2 x .5625 x 4) x 5 = 27.5 are both
  // cut down to whole dollars.
  Draws({0.5f, 0.75f, 0.5625f});
  ASSERT_EQ(Run(PoliceStop), Ending::kReturned);
  ExpectDrawsUsedUp();

  EXPECT_EQ(Row(10), kSmokey);
  EXPECT_EQ(Row(11), " See the justice of the peace for your second offense.");
  EXPECT_EQ(Row(12), "     Wait 2 hours for your hearing.");
  EXPECT_EQ(Row(13), "     The fine is $ 27.00 plus $ 7.00 for each MPH over the limit.");
  EXPECT_EQ(Row(14), "     Pay $  132");  // 27 + 15 MPH x 7
  EXPECT_EQ(Row(15), "");
  EXPECT_EQ(CursorRow(), 15);

  EXPECT_EQ(host.Cues(), (std::vector<std::string>{"sir2", "stp", "pay", "start"}));
  ExpectWaits(host, {2.0, 8.0});
  // The pause comes after the warning, and the stop's cue before the ticket is read out.
  EXPECT_EQ(host.screensAtWaits[0][10], kSmokey);
  EXPECT_EQ(host.screensAtWaits[0][11], "");
  EXPECT_EQ(host.AtCue("stp")[11], "");
  EXPECT_EQ(host.screensAtWaits[1][14], "     Pay $  132");
  EXPECT_EQ(host.AtCue("pay")[14], "     Pay $  132");

  EXPECT_EQ(state.ticketCount, 2);
  EXPECT_EQ(state.elapsedHours, 22);
  EXPECT_EQ(state.hoursAwake, 8);
  EXPECT_EQ(state.tripExpenses, 322.0f);
}

TEST_F(PoliceTest, EachOffenseIsNamedInTurnAndWaitsOneHourMoreForItsHearing) {
  const std::vector<std::string> ordinals = {"first", "second", "third"};
  for (int before = 0; before < 3; ++before) {
    Fresh();
    OnTheRoad(kMiddle, 66);
    state.ticketCount = static_cast<int16_t>(before);
    Draws({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(Run(PoliceStop), Ending::kReturned) << before;
    ExpectDrawsUsedUp();
    const int count = before + 1;
    EXPECT_EQ(Row(11), " See the justice of the peace for your " + ordinals[before] + " offense.");
    EXPECT_EQ(Row(12), "     Wait " + std::to_string(count) + " hours for your hearing.");
    EXPECT_EQ(state.ticketCount, count);
    EXPECT_EQ(state.elapsedHours, 20 + count);
    EXPECT_EQ(state.hoursAwake, 6 + count);
  }
}

TEST_F(PoliceTest, FinesGrowWithTheRecordAndTheRouteAndChargeTheChosenExcess) {
  struct Case {
    int route;
    int ticketsBefore;
    int speed;
    int limit;
    float rateDraw;
    float baseDraw;
    std::string fineLine;
    std::string payLine;
    float charged;
  };
  const std::vector<Case> cases = {
      // A first stop on the Middle route can cost nothing at all.
      {kMiddle, 0, 66, 55, 0.0f, 0.0f,
       "     The fine is $  0.00 plus $ 0.00 for each MPH over the limit.", "     Pay $    0", 0},
      // The Southern route starts the base at 10 dollars.
      {kSouthern, 0, 70, 55, 0.0f, 0.0f,
       "     The fine is $ 10.00 plus $ 0.00 for each MPH over the limit.", "     Pay $   10", 10},
      // The third ticket's highest draws: rate INT(14.985), base INT(69.94).
      {kSouthern, 2, 80, 55, 0.999f, 0.999f,
       "     The fine is $ 69.00 plus $14.00 for each MPH over the limit.", "     Pay $  419", 419},
      // A first ticket's rate never reaches 5 dollars: INT(4.95).
      {kNorthern, 0, 62, 55, 0.99f, 0.5f,
       "     The fine is $ 15.00 plus $ 4.00 for each MPH over the limit.", "     Pay $   43", 43},
      // Caught in a construction zone the excess is over its 35: 52 MPH is 17 over.
      {kNorthern, 0, 52, 35, 0.99f, 0.5f,
       "     The fine is $ 15.00 plus $ 4.00 for each MPH over the limit.", "     Pay $   83", 83},
  };
  for (const Case& c : cases) {
    Fresh();
    OnTheRoad(c.route, c.speed);
    state.speedLimit = static_cast<int16_t>(c.limit);
    state.ticketCount = static_cast<int16_t>(c.ticketsBefore);
    Draws({0.0f, c.rateDraw, c.baseDraw});
    ASSERT_EQ(Run(PoliceStop), Ending::kReturned) << c.payLine;
    ExpectDrawsUsedUp();
    EXPECT_EQ(Row(13), c.fineLine);
    EXPECT_EQ(Row(14), c.payLine);
    EXPECT_EQ(state.tripExpenses, 190.0f + c.charged) << c.payLine;
  }
}

TEST_F(PoliceTest, TheFourthStopJailsTheDriverRevokesTheLicenceAndTakesTheRig) {
  OnTheRoad(kNorthern, 75);
  state.ticketCount = 3;
  // The siren, then only the two parting cues of the farewell: no fine is drawn.
  Draws({0.99f, 0.0f, 0.5f});
  ASSERT_EQ(Run(PoliceStop), Ending::kProgramEnd);
  ExpectDrawsUsedUp();

  EXPECT_EQ(Row(10), kSmokey);
  EXPECT_EQ(Row(11), " See the justice of the peace for your fourth offense.");
  EXPECT_EQ(Row(12), "     Wait 4 hours for your hearing.");
  EXPECT_EQ(Row(13), "  You are sentenced to 30 days in jail for reckless driving.");
  EXPECT_EQ(Row(14), " Your I.C.C. driver's license is revoked !");
  EXPECT_EQ(Row(15), "");
  EXPECT_EQ(Row(16), " Your rig has been repossessed.");
  EXPECT_EQ(Row(17), "");

  ExpectWaits(host, {2.0, 2.0, 4.0, 5.0});
  // The judge's sentence stands alone for two seconds before the licence goes.
  EXPECT_EQ(host.screensAtWaits[1][13],
            "  You are sentenced to 30 days in jail for reckless driving.");
  EXPECT_EQ(host.screensAtWaits[1][14], "");
  EXPECT_EQ(host.screensAtWaits[2][14], " Your I.C.C. driver's license is revoked !");
  EXPECT_EQ(host.screensAtWaits[2][16], "");
  EXPECT_EQ(host.Cues(), (std::vector<std::string>{"sir3", "stp", "bap", "badcool", "ttl"}));

  EXPECT_EQ(state.ticketCount, 4);
  EXPECT_EQ(state.elapsedHours, 24);
  EXPECT_EQ(state.hoursAwake, 10);
  EXPECT_EQ(state.tripExpenses, 190.0f);
}

TEST_F(PoliceTest, TheChanceOfAStopIsTheSquareOfTheWeightedExcessIn900) {
  struct Case {
    int route;
    int speed;
    int limit;
    float draw;
    bool stopped;
  };
  const float justAboveAQuarter = std::nextafter(0.25f, 1.0f);
  const std::vector<Case> cases = {
      // The lowest speeds the loop checks: 62 on the Northern route is 10 over (100 in 900).
      {kNorthern, 62, 55, 0.111f, true},
      {kNorthern, 62, 55, 0.112f, false},
      // 64 on the Middle route is 8 over (64 in 900).
      {kMiddle, 64, 55, 0.0711f, true},
      {kMiddle, 64, 55, 0.0712f, false},
      // 65 on the Southern route is 7 over (49 in 900).
      {kSouthern, 65, 55, 0.0544f, true},
      {kSouthern, 65, 55, 0.0545f, false},
      // 15 over: 225 against 900 x .25 exactly is a stop.
      {kNorthern, 67, 55, 0.25f, true},
      {kNorthern, 67, 55, justAboveAQuarter, false},
      {kMiddle, 71, 55, 0.25f, true},
      {kSouthern, 73, 55, 0.25f, true},
      {kSouthern, 73, 55, justAboveAQuarter, false},
      // 30 over is a certain stop: 82 on the Northern route, 88 on the Southern.
      {kNorthern, 82, 55, 0.9999f, true},
      {kSouthern, 88, 55, 0.9999f, true},
      {kSouthern, 87, 55, 0.9999f, false},
      // Under a construction zone's 35 the same 52 MPH is 20 over on the Northern route.
      {kNorthern, 52, 35, 0.444f, true},
      {kNorthern, 52, 35, 0.445f, false},
  };
  for (const Case& c : cases) {
    Fresh();
    OnTheRoad(c.route, c.speed);
    state.speedLimit = static_cast<int16_t>(c.limit);
    if (c.stopped) {
      Draws({c.draw, 0.0f, 0.0f, 0.0f});
    } else {
      Draws({c.draw});
    }
    const std::string name = "route " + std::to_string(c.route) + " at " + std::to_string(c.speed) +
                             ", r " + std::to_string(c.draw);
    ASSERT_EQ(Run(SpeedingCheck), Ending::kReturned) << name;
    ExpectDrawsUsedUp();
    EXPECT_EQ(state.ticketCount, c.stopped ? 1 : 0) << name;
    EXPECT_EQ(Row(10), c.stopped ? kSmokey : "") << name;
    if (!c.stopped) {
      EXPECT_TRUE(host.commands.empty()) << name;
    }
  }
}

TEST_F(PoliceTest, TheRadarStopsATruckClockedAboveThreeOverTheLimit) {
  struct Case {
    float code;
    int speed;
    std::vector<float> draws;
    std::string reading;  // empty: the radar was not there
    bool stopped;
  };
  const std::vector<Case> cases = {
      // Code 4.25 misses a quarter of the passages: a draw below .25.
      {4.25f, 70, {0.2499f}, "", false},
      {4.25f,
       70,
       {0.25f, 0.4f, 0.0f, 0.0f, 0.0f},
       " You were just clocked by radar at 70 MPH.",
       true},
      // The reading, not the chosen speed, decides: 60 read as exactly 58 is let go.
      {4.5f, 60, {0.5f, 0.0f}, " You were just clocked by radar at 58 MPH.", false},
      {4.5f,
       56,
       {0.5f, 0.802f, 0.0f, 0.0f, 0.0f},
       " You were just clocked by radar at 58.01 MPH.",
       true},
      {4.16f,
       65,
       {0.9f, 0.5f, 0.0f, 0.0f, 0.0f},
       " You were just clocked by radar at 65.5 MPH.",
       true},
      {4.75f, 55, {0.75f, 0.9999f}, " You were just clocked by radar at 57.9995 MPH.", false},
  };
  for (const Case& c : cases) {
    Fresh();
    OnTheRoad(kMiddle, c.speed, 5);
    state.eventParam = c.code;
    random.draws.assign(c.draws.begin(), c.draws.end());
    ASSERT_EQ(Run(RadarTrap), Ending::kReturned) << c.reading;
    ExpectDrawsUsedUp();
    EXPECT_EQ(Row(5), c.reading);
    if (c.reading.empty()) {
      EXPECT_EQ(CursorRow(), 5);
      EXPECT_EQ(CursorCol(), 1);
    } else {
      EXPECT_EQ(Row(6), c.stopped ? kSmokey : "     No ticket this time.") << c.reading;
    }
    EXPECT_EQ(state.ticketCount, c.stopped ? 1 : 0) << c.reading;
  }
}

TEST_F(PoliceTest, ARadarStopFinesTheChosenSpeedNotTheReading) {
  OnTheRoad(kNorthern, 56, 5);
  state.ticketCount = 1;
  state.eventParam = 4.25f;
  Draws({0.5f, 0.802f, 0.0f, 0.75f, 0.5625f});
  ASSERT_EQ(Run(RadarTrap), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(Row(5), " You were just clocked by radar at 58.01 MPH.");
  EXPECT_EQ(Row(9), "     The fine is $ 27.00 plus $ 7.00 for each MPH over the limit.");
  EXPECT_EQ(Row(10), "     Pay $   34");  // 1 MPH over, not 3.01
  EXPECT_EQ(state.tripExpenses, 224.0f);
}

TEST_F(PoliceTest, AConstructionZoneLowersTheLimitTo35) {
  OnTheRoad(kMiddle, 60, 5);
  state.eventParam = 3.65f;
  Draws({0.7f});
  ASSERT_EQ(Run(ConstructionZone), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(Row(5), " Construction ahead !!");
  EXPECT_EQ(Row(6), " Slow down -- speed limit 35 MPH");
  EXPECT_EQ(CursorRow(), 7);
  ExpectWaits(host, {2.0});
  EXPECT_EQ(host.screensAtWaits[0][5], " Construction ahead !!");
  EXPECT_EQ(host.screensAtWaits[0][6], "");
  EXPECT_EQ(state.speedLimit, 35);
  EXPECT_TRUE(host.commands.empty());

  // A draw equal to the parameter is a passage with the zone.
  Fresh();
  OnTheRoad(kMiddle, 60, 5);
  state.eventParam = 3.5f;
  Draws({0.5f});
  ASSERT_EQ(Run(ConstructionZone), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(state.speedLimit, 35);
}

TEST_F(PoliceTest, AConstructionZoneThatIsNotThereWritesNothingAndKeeps55) {
  OnTheRoad(kMiddle, 60, 5);
  state.eventParam = 3.65f;
  Draws({0.5f});
  ASSERT_EQ(Run(ConstructionZone), Ending::kReturned);
  ExpectDrawsUsedUp();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_TRUE(host.waits.empty());
  EXPECT_EQ(state.speedLimit, 55);
}

}  // namespace
}  // namespace rw::testing
