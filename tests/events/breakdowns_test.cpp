// Breakdowns on the road: the blown tire with the spare or the tow truck, the refrigeration
// unit, and the empty tank's chain with its three ways in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/events.h"
#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

using Cues = std::vector<std::string>;

class BreakdownTest : public SceneTest {
 protected:
  // A truck on the road, the cursor on the row below the speed question.
  void OnTheRoad() {
    state.elapsedHours = 10;
    state.hoursAwake = 5;
    state.tripExpenses = 190;
    state.tireRisk = 10;
    state.spareTire = 1;
    state.cargoType = kFreight;
    Locate(10, 1);
  }
  void SetUp() override {
    SceneTest::SetUp();
    OnTheRoad();
  }
  void Again() {
    Fresh();
    OnTheRoad();
  }
};

TEST_F(BreakdownTest, TheSpareIsFittedInOneOrTwoHoursAndLowersTheWearByTwiceItsWorth) {
  struct Case {
    float spare;
    float draw;
    int hours;
    const char* tire;
    float riskAfter;
  } cases[] = {
      {1, 0.0f, 1, "outside", 8},
      {1, 0.49f, 1, "outside", 8},
      {2, 0.5f, 2, "inside", 6},  // a new spare, bought at the terminal
      {2, 0.99f, 2, "inside", 6},
  };
  for (const Case& c : cases) {
    Again();
    state.spareTire = c.spare;
    Draws({c.draw});
    ASSERT_EQ(Run(FlatTire), Ending::kReturned);
    ExpectDrawsUsedUp();
    EXPECT_EQ(Row(10), " You just blew a tire !!");
    EXPECT_EQ(Row(11), "     It took " + std::to_string(c.hours) + " hours to change the " +
                           c.tire + " tire.");
    EXPECT_EQ(CursorRow(), 12);
    EXPECT_EQ(host.Cues(), (Cues{"flt", "stp", "chngtire", "start"}));
    ExpectWaits(host, {1.5, 4});
    EXPECT_EQ(state.spareTire, 0);
    EXPECT_FLOAT_EQ(state.tireRisk, c.riskAfter);
    EXPECT_EQ(state.elapsedHours, 10 + c.hours);
    EXPECT_EQ(state.hoursAwake, 5 + c.hours + 1);
    EXPECT_FLOAT_EQ(state.tripExpenses, 190);
  }
}

TEST_F(BreakdownTest, ASecondFlatBeforeATireIsBoughtCallsTheTowTruck) {
  Draws({0.7f});
  ASSERT_EQ(Run(FlatTire), Ending::kReturned);
  host.Forget();
  Locate(15, 1);
  ASSERT_EQ(Run(FlatTire), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(Row(15), " You just blew a tire !!");
  EXPECT_EQ(Row(16), " Since your spare has already been used, you have to call a tow truck");
  EXPECT_EQ(Row(17), " from town to deliver a new tire for you.");
  EXPECT_EQ(Row(18), "     This service cost $400.00 and took 4 hours.");
  EXPECT_EQ(host.Cues(), (Cues{"flt", "stp", "b19a", "cbb", "chngtire", "start"}));
  // The tire is fitted only after the wait for the truck from town.
  ExpectWaits(host, {1.5, 6.5});
  EXPECT_EQ(host.AtCue("chngtire")[18], "     This service cost $400.00 and took 4 hours.");
  EXPECT_EQ(state.elapsedHours, 10 + 2 + 4);
  EXPECT_EQ(state.hoursAwake, 5 + 3 + 4);
  EXPECT_FLOAT_EQ(state.tripExpenses, 590);
  EXPECT_FLOAT_EQ(state.tireRisk, 8);  // the tow truck's tire changes nothing
  EXPECT_EQ(state.spareTire, 0);
}

TEST_F(BreakdownTest, TheRefrigerationUnitFailsOnlyUnderOrangesAndOnlyAtItsChance) {
  for (int16_t cargo : {kFreight, kMail}) {
    Again();
    state.cargoType = cargo;
    state.eventParam = 7.8f;
    ASSERT_EQ(Run(RefrigerationFailure), Ending::kReturned);  // no draw is taken
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(Row(10), "");
    EXPECT_EQ(state.elapsedHours, 10);
  }

  // 7.8 fails when the draw is at least 0.8 (single precision: 7.8 - 7 is a hair above 0.8).
  Again();
  state.cargoType = kOranges;
  state.eventParam = 7.8f;
  Draws({0.79f});
  ASSERT_EQ(Run(RefrigerationFailure), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_TRUE(host.commands.empty());

  Again();
  state.cargoType = kOranges;
  state.eventParam = 7.8f;
  state.orangeDamage = 1;
  Locate(5, 1);
  Draws({0.9f, 0.99f});
  ASSERT_EQ(Run(RefrigerationFailure), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues(), Cues{"badcool"});
  EXPECT_EQ(Row(5), " The trailer refrigeration unit has failed endangering the cargo.");
  EXPECT_EQ(Row(6), "     Repairs take 2 hours and cost $100.00.");
  EXPECT_EQ(state.orangeDamage, 1 + 4);
  EXPECT_EQ(state.elapsedHours, 12);
  EXPECT_EQ(state.hoursAwake, 7);
  EXPECT_FLOAT_EQ(state.tripExpenses, 290);
  // The clock shows the two hours, then the driver waits two seconds more.
  EXPECT_EQ(Row(1), ClockRow("Monday", " 8 P M"));
  ExpectWaits(host, {1.2f, 2});
}

TEST_F(BreakdownTest, MileageFallsTwoTenthsPerMphOffFiftyFiveAndBottomsOutAtTwo) {
  struct Case {
    int speed;
    float mpg;
  } cases[] = {{55, 4.5f}, {45, 2.5f}, {65, 2.5f}, {67, 2.1f}, {43, 2.1f},
               {68, 2.0f}, {20, 2.0f}, {90, 2.0f}, {56, 4.3f}};
  for (const Case& c : cases) EXPECT_NEAR(MilesPerGallon(c.speed), c.mpg, 1e-6) << c.speed;
}

// The hour's burn was 26 gallons at 65 MPH with 15 in the tank: 37.5 miles before it ran dry.
void RunDryAtSixtyFive() {
  state.speed = 65;
  state.odometer = 1000;
  state.fuelBurned = 26;
  state.fuel = 15 - 26.0f;
  RunOutOfFuel();
}

TEST_F(BreakdownTest, RunningDryOnTheRoadCountsTheMilesToTheLastDropAndBringsABarrel) {
  // Ambient draw (the road), the wasted hours.
  Draws({0.0f, 0.5f});
  ASSERT_EQ(Run(RunDryAtSixtyFive), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(Row(10), " After 37.5 more miles, you ran out of fuel  ( DUMMY !! )");
  EXPECT_EQ(Row(11), "     It cost $200 to get a barrel of diesel delivered.");
  EXPECT_EQ(Row(12), "          You also wasted 2 hours by your carelessness.");
  EXPECT_EQ(Row(13), "");
  EXPECT_EQ(host.Cues(), (Cues{"rng", "stp", "b19a", "cbb", "carstop", "gas-can", "pay", "start"}));
  ExpectWaits(host, {6, 6});
  EXPECT_EQ(state.odometer, 1038);  // 1037.5, the half to the even neighbour
  EXPECT_EQ(state.speed, 0);
  EXPECT_FLOAT_EQ(state.fuel, 55);
  EXPECT_EQ(state.elapsedHours, 12);
  EXPECT_EQ(state.hoursAwake, 7);
  EXPECT_FLOAT_EQ(state.tripExpenses, 390);
  EXPECT_EQ(state.fuelOutParked, 0);
}

TEST_F(BreakdownTest, OrangesRunningDryOnTheRoadAreHeardOnceAndDamaged) {
  state.cargoType = kOranges;
  state.orangeDamage = 2;
  // Ambient draw, no hours wasted (still charged), the damage draw.
  Draws({0.0f, 0.0f, 0.7f});
  ASSERT_EQ(Run(RunDryAtSixtyFive), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(Row(12), "          You also wasted 0 hours by your carelessness.");
  EXPECT_EQ(Row(13), "     Sitting with the refer unit off is damaging the oranges.");
  EXPECT_EQ(host.Cues(),
            (Cues{"rng", "stp", "badcool", "b19a", "cbb", "carstop", "gas-can", "pay", "start"}));
  EXPECT_EQ(state.orangeDamage, 2 + 2);
  EXPECT_EQ(state.elapsedHours, 10);
  EXPECT_FLOAT_EQ(state.tripExpenses, 390);
}

TEST_F(BreakdownTest, TheWipersOfAWetHourTakeTheRunningDryHoursRoadSound) {
  state.precipitationFlag = 1;
  Draws({0.5f});  // only the wasted hours: the wipers draw nothing
  ASSERT_EQ(Run(RunDryAtSixtyFive), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues().front(), "rngww");
  EXPECT_EQ(state.precipitationFlag, 0);
}

TEST_F(BreakdownTest, AParkedTankRunDryIsHeardAtTheBarrelAndEndsWithoutDrivingOff) {
  // The rock slide's way in: the barrel, with the oranges' cooling heard there.
  state.cargoType = kOranges;
  state.fuelOutParked = 1;
  state.fuel = 0;
  Draws({0.99f, 0.0f});
  ASSERT_EQ(Run(BarrelDelivery), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues(), (Cues{"badcool", "b19a", "cbb", "carstop", "gas-can", "pay"}));
  ExpectWaits(host, {6, 2});
  EXPECT_EQ(state.elapsedHours, 14);
  EXPECT_EQ(state.orangeDamage, 0);
  EXPECT_FLOAT_EQ(state.fuel, 55);
  EXPECT_EQ(state.fuelOutParked, 0);

  // The truck stop's way in: only the damage, then back to the stop.
  Again();
  state.cargoType = kOranges;
  state.fuelOutParked = 1;
  Draws({0.5f});
  ASSERT_EQ(Run(RefrigerationOffDamage), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_TRUE(host.commands.empty());
  EXPECT_EQ(Row(10), "     Sitting with the refer unit off is damaging the oranges.");
  ExpectWaits(host, {2});
  EXPECT_EQ(state.orangeDamage, 1);
  EXPECT_EQ(state.fuelOutParked, 0);
}

}  // namespace
}  // namespace rw::testing
