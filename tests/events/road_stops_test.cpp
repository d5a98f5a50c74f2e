// The waypoints that stop the truck: tolls, weigh stations with the Louisiana detour, and the
// rock slide at the tunnel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/events.h"
#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"
#include "trip/routes.h"

namespace rw::testing {
namespace {

using Cues = std::vector<std::string>;

// The clock line of a Monday evening hour, as ShowClock leaves it after a line end.
std::string MondayEvening(int hour) {
  // The tests that call this pass hours from 6 to 11, so the row stays on Monday evening and never
  // has to roll past midnight.
  return ClockRow("Monday", " " + std::to_string(hour) + " P M");
}

// Shared base for the waypoint scenes. A scene takes its odds or its price from the code in
// state.eventParam, so a test places the truck with AtWaypoint, scripts the random draws and then
// calls RunScene. Helpers that call AtWaypoint start from its limit of 55, which lets a test show
// whether a scene changed it.
class RoadStopTest : public SceneTest {
 protected:
  // The dispatch has announced the place on row 4 and left the cursor under it.
  void AtWaypoint(float code) {
    state.eventParam = code;
    state.speedLimit = 55;
    Locate(5, 1);
  }

  // Checks after the scene that the scripted draws are used up, so a branch that draws too few
  // numbers fails even when its screen looks right. The ending is returned because gtest's ASSERT
  // macros need a void function; the test itself must assert it.
  Ending RunScene(void (*scene)()) {
    Ending ending = Run(scene);
    ExpectDrawsUsedUp();
    return ending;
  }
};

// ---- Toll booth ----------------------------------------------------------------------------

TEST_F(RoadStopTest, TheTollIsTheCodesFractionInDollarsPaidAfterTheStop) {
  struct Case {
    float code;
    float expensesBefore;
    std::string shown;
    float expensesAfter;
    // The fraction of a float code is not exact, and neither is the sum. 2.65f less 2 is slightly
    // above .65, and near 255 adjacent floats lie about 1.5e-5 apart, so that case needs a wider
    // margin than 1e-5.
    float tolerance;
  };
  // The whole part of the code is dropped and the fraction is taken as hundredths: 2.65 leaves
  // .65, a toll of $65, and 190 + 65 = 255.
  const std::vector<Case> cases = {
      {2.3f, 0, " STOP!   Pay toll of $30.00", 30, 1e-5f},
      {2.65f, 190, " STOP!   Pay toll of $65.00", 255, 1e-4f},
      {2.4f, 0, " STOP!   Pay toll of $40.00", 40, 1e-5f},
  };
  for (const Case& c : cases) {
    Fresh();
    AtWaypoint(c.code);
    state.tripExpenses = c.expensesBefore;
    ASSERT_EQ(RunScene(TollBooth), Ending::kReturned) << c.code;
    EXPECT_EQ(Row(5), c.shown) << c.code;
    EXPECT_NEAR(state.tripExpenses, c.expensesAfter, c.tolerance) << c.code;
    EXPECT_EQ(host.Cues(), (Cues{"stp", "pay", "start"})) << c.code;
    ExpectWaits(host, {6, 2});
    // The booth comes into view first; the toll is asked for once the truck has stopped.
    EXPECT_EQ(host.screensAtWaits[0][5], "") << c.code;
    EXPECT_EQ(host.AtCue("stp")[5], "") << c.code;
    EXPECT_EQ(host.AtCue("pay")[5], c.shown) << c.code;
    // The toll takes one row, so the cursor must end directly below it, ready for the next text.
    EXPECT_EQ(CursorRow(), 6) << c.code;
  }
}

// ---- Weigh station -------------------------------------------------------------------------

class WeighStationTest : public RoadStopTest {
 protected:
  // A truck with this much cargo and diesel pulling up to a station.
  void Truck(float code, float cargo, float gallons) {
    AtWaypoint(code);
    state.cargoWeight = cargo;
    // Fuel counts toward the scale at 7 pounds a gallon, so a test that wants a round weight
    // passes 0 gallons. The rig with the lightest driver adds 19,000: 30,000 of cargo and 100
    // gallons weigh 49,700.
    state.fuel = gallons;
  }
};

TEST_F(WeighStationTest, TheStationIsOpenOnTheDrawOfItsCode) {
  struct Case {
    float code;
    float draw;
    bool open;
  };
  // A draw equal to the fraction opens the station. Only .5 and .75 test that equality, because
  // they are exact in binary; 5.4f less 5 is not the same float as 0.4f, so that code is tried a
  // hundredth to either side.
  const std::vector<Case> cases = {
      {5.5f, 0.49f, false},
      {5.5f, 0.5f, true},
      {5.4f, 0.39f, false},
      {5.4f, 0.41f, true},
      {5.75f, 0.74f, false},
      {5.75f, 0.75f, true},
      // A whole 5 is open on the low half of the draw instead.
      {5.0f, 0.49f, true},
      {5.0f, 0.5f, false},
      {5.0f, 0.99f, false},
  };
  for (const Case& c : cases) {
    Fresh();
    Truck(c.code, 30000, 100);
    if (c.open) {
      // An open station takes a second draw for the driver's weight. A closed one must stop after
      // the first, or the random sequence would shift for whatever follows.
      Draws({c.draw, 0});
    } else {
      Draws({c.draw});
    }
    ASSERT_EQ(RunScene(WeighStation), Ending::kReturned) << c.code << " " << c.draw;
    if (c.open) {
      EXPECT_EQ(Row(12), "     You're O.K.") << c.code << " " << c.draw;
      EXPECT_EQ(host.Cues(), (Cues{"stp", "start"})) << c.code << " " << c.draw;
    } else {
      const Screenful screen = Snap();
      for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen[row], "") << c.code << " row " << row;
      EXPECT_TRUE(host.commands.empty()) << c.code << " " << c.draw;
      EXPECT_TRUE(host.waits.empty()) << c.code << " " << c.draw;
      EXPECT_EQ(CursorRow(), 5);
    }
    // Neither a closed station nor a truck within the limit costs anything.
    EXPECT_EQ(state.tripExpenses, 0.0f);
  }
}

TEST_F(WeighStationTest, HalfAPoundOverIsStillWithinTheLimit) {
  Truck(5.5f, 41000.5f, 0);  // 60,000.5 pounds on the scale
  Draws({0.9f, 0});
  ASSERT_EQ(RunScene(WeighStation), Ending::kReturned);
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(10), " Weighing station open -- trucks must stop.");
  // Only the start of the number is compared, so the half pound may be shown rounded either way,
  // as 60,000 or 60,001. Calling rfind with position 0 makes this a prefix test.
  EXPECT_EQ(Row(11).rfind(" Scale weighs truck with cargo, fuel & driver: 60,00", 0), 0u)
      << Row(11);
  EXPECT_EQ(Row(12), "     You're O.K.");
  EXPECT_EQ(Row(13), "");
  EXPECT_EQ(state.tripExpenses, 0.0f);
  EXPECT_EQ(host.Cues(), (Cues{"stp", "start"}));
  // The last wait depends on the verdict: 5 seconds for a truck let through, 7 for a fine and 8
  // for the detour.
  ExpectWaits(host, {7, 2, 5});
  // The station is announced only once the truck has pulled in.
  EXPECT_EQ(host.AtCue("stp")[10], "");
  EXPECT_EQ(host.screensAtWaits[1][10], " Weighing station open -- trucks must stop.");
  EXPECT_EQ(host.screensAtWaits[1][11], "");
}

TEST_F(WeighStationTest, OnePoundOverIsFinedTwoHundredDollarsAndTwoToFiveCentsAPound) {
  struct Case {
    float rateDraw;
    int cents;
    std::string fine;
  };
  // The rate is 2 cents plus the whole part of four times the draw: .99 x 4 = 3.96 gives 3, so 5
  // cents. At one pound over, the cents in the total are the rate itself, which makes a wrong rate
  // easy to see.
  const std::vector<Case> cases = {
      {0.0f, 2, "$  200.02"},
      {0.25f, 3, "$  200.03"},
      {0.5f, 4, "$  200.04"},
      {0.99f, 5, "$  200.05"},
  };
  for (const Case& c : cases) {
    Fresh();
    Truck(5.5f, 41001, 0);
    state.tripExpenses = 100;
    // The draws are taken in this order: station open, driver's weight, then the rate, which is
    // drawn only for an overweight truck.
    Draws({0.9f, 0, c.rateDraw});
    ASSERT_EQ(RunScene(WeighStation), Ending::kReturned) << c.cents;
    EXPECT_EQ(Row(11), " Scale weighs truck with cargo, fuel & driver: 60,001 pounds.");
    EXPECT_EQ(Row(12),
              "     Overweight fine is $200.00 plus " + std::to_string(c.cents) + " cents/pound.");
    EXPECT_EQ(Row(13), " Pay fine of " + c.fine);
    EXPECT_NEAR(state.tripExpenses, 300 + c.cents / 100.0f, 1e-3) << c.cents;
    EXPECT_EQ(host.Cues(), (Cues{"stp", "pay", "start"}));
    ExpectWaits(host, {7, 2, 7});
    EXPECT_EQ(host.AtCue("pay")[13], " Pay fine of " + c.fine);
    // A fine leaves the limit alone; it is the Louisiana detour that lowers it.
    EXPECT_EQ(state.speedLimit, 55);
  }
}

TEST_F(WeighStationTest, TheDieselAndTheDriverCanPutALegalLoadOverTheLimit) {
  struct Case {
    float gallons;
    float driverDraw;
    std::string weight;
    bool fined;
  };
  // The driver adds 25 pounds for each whole tenth of the draw. With 140 gallons the base is
  // 40,000 + 980 + 19,000 = 59,980; a draw of .09 adds nothing, .1 adds 25 for 60,005, and .95
  // adds 225 for 60,205.
  const std::vector<Case> cases = {
      {150, 0.0f, "60,050", true}, {140, 0.0f, "59,980", false}, {140, 0.09f, "59,980", false},
      {140, 0.1f, "60,005", true}, {140, 0.95f, "60,205", true},
  };
  for (const Case& c : cases) {
    Fresh();
    Truck(5.5f, 40000, c.gallons);
    if (c.fined) {
      Draws({0.9f, c.driverDraw, 0.5f});
    } else {
      Draws({0.9f, c.driverDraw});
    }
    ASSERT_EQ(RunScene(WeighStation), Ending::kReturned) << c.weight;
    EXPECT_EQ(Row(11), " Scale weighs truck with cargo, fuel & driver: " + c.weight + " pounds.");
    if (c.fined) {
      EXPECT_EQ(Row(12).rfind("     Overweight fine is", 0), 0u) << c.weight;
      EXPECT_GT(state.tripExpenses, 200.0f) << c.weight;
    } else {
      EXPECT_EQ(Row(12), "     You're O.K.") << c.weight;
      EXPECT_EQ(state.tripExpenses, 0.0f) << c.weight;
    }
  }
  // 50 pounds over at 4 cents a pound.
  Fresh();
  Truck(5.5f, 40000, 150);
  Draws({0.9f, 0, 0.5f});
  ASSERT_EQ(RunScene(WeighStation), Ending::kReturned);
  EXPECT_EQ(Row(13), " Pay fine of $  202.00");
  EXPECT_NEAR(state.tripExpenses, 202.0f, 1e-3);
}

// Runs the station with the real route tables, because the detour rewrites road names and mileages
// in the trip state. The copy in loaded is the baseline that the tests compare against after the
// scene.
class LouisianaTest : public WeighStationTest {
 protected:
  // The Southern route's border station, with the tables as the trip loaded them.
  void AtTheBorder(float cargo) {
    LoadRouteTables();
    state.route = 2;
    state.nextLeg = 11;
    // The copy must come after the tables are loaded and before the scene runs, or the comparisons
    // would have no untouched mileages to start from.
    loaded = state;
    Truck(state.legEvent[11][2], cargo, 100);
  }
  TripState loaded;
};

TEST_F(LouisianaTest, AnOverweightTruckIsSentRoundThroughArkansasInsteadOfFined) {
  AtTheBorder(45000);
  ASSERT_EQ(state.eventParam, 5.0f);
  // The border's code is a whole 5, so a low draw opens the station. No third draw is scripted:
  // the detour replaces the fine and no rate is needed.
  Draws({0.2f, 0});
  ASSERT_EQ(RunScene(WeighStation), Ending::kReturned);
  EXPECT_EQ(Row(11), " Scale weighs truck with cargo, fuel & driver: 64,700 pounds.");
  EXPECT_EQ(Row(12), " You are not allowed to enter Louisiana with that load.");
  EXPECT_EQ(Row(13), "     Take a 200 mile detour through Arkansas with 45 MPH limit.");
  EXPECT_EQ(Row(14), "");
  EXPECT_EQ(state.tripExpenses, 0.0f);
  EXPECT_EQ(state.speedLimit, 45);
  EXPECT_EQ(host.Cues(), (Cues{"stp", "start"}));
  ExpectWaits(host, {7, 2, 8});

  // The road to Vicksburg is the detour; the border's own road and the rest stay.
  EXPECT_EQ(state.legRoad[12][2], "Arkansas county roads");
  for (int leg = 1; leg <= 25; ++leg) {
    if (leg != 12) {
      EXPECT_EQ(state.legRoad[leg][2], loaded.legRoad[leg][2]) << leg;
    }
  }
  // Every waypoint after the border, New York's marker too, is 200 miles further on.
  for (int leg = 1; leg <= 25; ++leg) {
    const int moved = leg >= 12 ? 200 : 0;
    EXPECT_EQ(state.legMile[leg][2], loaded.legMile[leg][2] + moved) << leg;
  }
  // The 200 miles fall entirely between the border and the next waypoint: 175 miles before, 375
  // now. Later gaps keep their length because both of their ends move together.
  EXPECT_EQ(state.legMile[12][2] - state.legMile[11][2], 375);
  EXPECT_EQ(state.legMile[25][2], 10199);
  EXPECT_EQ(state.routeMiles[2], 3320);
  // The other routes are not touched.
  for (int route = 0; route <= 1; ++route) {
    EXPECT_EQ(state.routeMiles[route], loaded.routeMiles[route]) << route;
    for (int leg = 1; leg <= 25; ++leg) {
      EXPECT_EQ(state.legMile[leg][route], loaded.legMile[leg][route]) << leg;
      EXPECT_EQ(state.legRoad[leg][route], loaded.legRoad[leg][route]) << leg;
    }
  }
}

TEST_F(LouisianaTest, ATruckWithinTheWeightGoesOnAtFiftyFive) {
  AtTheBorder(30000);
  Draws({0.2f, 0});
  ASSERT_EQ(RunScene(WeighStation), Ending::kReturned);
  EXPECT_EQ(Row(12), "     You're O.K.");
  EXPECT_EQ(Row(13), "");
  EXPECT_EQ(state.speedLimit, 55);
  // The whole tables are compared, so a change to any leg or route would show.
  EXPECT_EQ(state.routeMiles, loaded.routeMiles);
  EXPECT_EQ(state.legMile, loaded.legMile);
  EXPECT_EQ(state.legRoad, loaded.legRoad);
  EXPECT_EQ(host.Cues(), (Cues{"stp", "start"}));
}

// ---- Rock slide ----------------------------------------------------------------------------

class RockSlideTest : public RoadStopTest {
 protected:
  void AtTheTunnel(int16_t cargo, float gallons) {
    AtWaypoint(6.75f);
    state.cargoType = cargo;
    state.fuel = gallons;
    // The clock tests count from this hour: 6 P M plus the wait, plus any hour wasted.
    state.elapsedHours = 10;  // Monday, 6 P M
    state.hoursAwake = 9;
    state.sleepTotal = 7;
  }
  // The draw that blocks the tunnel for `hours`.
  static float WaitDraw(int hours) { return (static_cast<float>(hours) + 0.5f) / 6.0f; }
};

TEST_F(RockSlideTest, TheTunnelIsBlockedOnlyWhenTheDrawReachesTheCodesFraction) {
  AtTheTunnel(kFreight, 100);
  Draws({0.74f});
  ASSERT_EQ(RunScene(RockSlide), Ending::kReturned);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_TRUE(host.commands.empty());
  EXPECT_TRUE(host.waits.empty());
  EXPECT_EQ(state.elapsedHours, 10);

  Fresh();
  AtTheTunnel(kFreight, 100);
  // WaitDraw aims at the middle of the sixth that stands for the wanted hours, clear of rounding
  // at the edges: 1 hour is 1.5 / 6 = .25, and .25 x 6 = 1.5 cuts down to 1.
  Draws({0.75f, WaitDraw(1)});
  ASSERT_EQ(RunScene(RockSlide), Ending::kReturned);
  EXPECT_EQ(Row(5), " A rock slide has blocked the Alleghany Tunnel entrance.");
}

TEST_F(RockSlideTest, TheDriverSleepsHalfTheWaitOnceItIsLongerThanAnHour) {
  struct Case {
    int wait;
    int sleep;
  };
  // Half an hour rounds up here, so 3 hours give 2 of sleep and 5 give 3. A wait of 1 would round
  // to 1 as well, but it is too short to sleep at all.
  const std::vector<Case> cases = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}};
  for (const Case& c : cases) {
    Fresh();
    AtTheTunnel(kFreight, 100);
    Draws({0.9f, WaitDraw(c.wait)});
    ASSERT_EQ(RunScene(RockSlide), Ending::kReturned) << c.wait;
    const std::string wait = std::to_string(c.wait);
    const std::string sleep = std::to_string(c.sleep);
    EXPECT_EQ(Row(5), " A rock slide has blocked the Alleghany Tunnel entrance.");
    EXPECT_EQ(Row(6), "     THE HIGHWAY DEPARTMENT WILL HAVE IT CLEARED IN " + wait + " HOURS.");
    EXPECT_EQ(Row(7), "     While waiting, you got " + sleep + " hours of sleep");
    EXPECT_EQ(Row(8), "");
    EXPECT_EQ(Row(1), MondayEvening(6 + c.wait)) << c.wait;
    EXPECT_EQ(state.elapsedHours, 10 + c.wait);
    EXPECT_EQ(state.sleepTotal, 7 + c.sleep);
    // Without sleep the count stays at 9 even after an hour's wait: the time spent waiting is not
    // added to the hours awake.
    EXPECT_EQ(state.hoursAwake, c.sleep > 0 ? 4 : 9) << c.wait;
    EXPECT_EQ(state.fuel, 100.0f);
    // This constructor makes one cue for each hour slept, and an empty list when there was no
    // sleep.
    EXPECT_EQ(host.Cues(), Cues(c.sleep, "ssnore")) << c.wait;
    ExpectWaits(host, {6, 1.2});
    // The clear-up time is known before the wait; the sleep only after it.
    EXPECT_EQ(host.screensAtWaits[0][6], Row(6));
    EXPECT_EQ(host.screensAtWaits[0][7], "");
    EXPECT_EQ(host.screensAtWaits[0][1], "");
    if (c.sleep > 0) {
      EXPECT_EQ(host.AtCue("ssnore")[7], "") << c.wait;
    }
  }
}

TEST_F(RockSlideTest, HoursAwakeAreHalvedToTheEvenHour) {
  struct Case {
    int16_t before;
    int16_t after;
  };
  // A half goes to the even neighbour, unlike the sleep hours, which round it up: 9 gives 4.5 and
  // so 4, while 7 gives 3.5 and also 4.
  for (const Case& c : std::vector<Case>{{9, 4}, {7, 4}, {5, 2}, {6, 3}}) {
    Fresh();
    AtTheTunnel(kFreight, 100);
    state.hoursAwake = c.before;
    // The wait must be at least 2 hours, since the halving happens only when the driver slept.
    Draws({0.9f, WaitDraw(2)});
    ASSERT_EQ(RunScene(RockSlide), Ending::kReturned) << c.before;
    EXPECT_EQ(state.hoursAwake, c.after) << c.before;
  }
}

TEST_F(RockSlideTest, TheOrangesRefrigerationBurnsSevenGallonsAnHourOfTheWait) {
  struct Case {
    int16_t cargo;
    float gallons;
    float left;
  };
  // Two hours burn 14 gallons: 20 leaves 6, and 15.5 leaves 1.5, just above the last gallon that
  // counts as dry. Freight and mail burn nothing, so even a single gallon does not bring the
  // barrel.
  const std::vector<Case> cases = {
      {kOranges, 20, 6}, {kOranges, 15.5f, 1.5f}, {kFreight, 8, 8}, {kMail, 1, 1}};
  for (const Case& c : cases) {
    Fresh();
    AtTheTunnel(c.cargo, c.gallons);
    Draws({0.9f, WaitDraw(2)});
    ASSERT_EQ(RunScene(RockSlide), Ending::kReturned) << c.gallons;
    EXPECT_EQ(state.fuel, c.left) << c.gallons;
    EXPECT_EQ(Row(7), "     While waiting, you got 1 hours of sleep") << c.gallons;
    EXPECT_EQ(state.hoursAwake, 4);
    EXPECT_EQ(state.sleepTotal, 8);
    EXPECT_EQ(host.Cues(), (Cues{"ssnore"})) << c.gallons;
  }
}

TEST_F(RockSlideTest, AnEmptyTankDuringTheWaitBringsABarrelAndNoSleep) {
  // 8 gallons run dry; 15 leave exactly the last gallon, which is dry too.
  for (float gallons : {8.0f, 15.0f}) {
    Fresh();
    AtTheTunnel(kOranges, gallons);
    Draws({0.9f, WaitDraw(2), 0.2f, 0.5f});  // slide, 2 hours, 1 hour wasted, 1 point of damage
    ASSERT_EQ(RunScene(RockSlide), Ending::kReturned) << gallons;
    const std::vector<std::string> lines = {
        " A rock slide has blocked the Alleghany Tunnel entrance.",
        "     THE HIGHWAY DEPARTMENT WILL HAVE IT CLEARED IN 2 HOURS.",
        "     You ran out of gas while waiting",
        "     It cost $200 to get a barrel of diesel delivered.",
        "          You also wasted 1 hours by your carelessness.",
        "     Sitting with the refer unit off is damaging the oranges.",
        "     While waiting, you got 0 hours of sleep",
        "",
    };
    // The empty last entry checks that nothing is written below the sleep line.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Row(5 + static_cast<int>(i)), lines[i]);
    EXPECT_EQ(Row(1), MondayEvening(9)) << gallons;  // 6 P M, the slide's 2 hours and 1 wasted
    // The tank ends at 55 for both starting amounts, so the gallon left from 15 is not added to
    // the barrel.
    EXPECT_EQ(state.fuel, 55.0f);
    EXPECT_EQ(state.fuelOutParked, 0.0f);
    EXPECT_EQ(state.tripExpenses, 200.0f);
    EXPECT_EQ(state.orangeDamage, 1);
    // The start at 10, the 2 hours of the slide and the 1 wasted hour make 13.
    EXPECT_EQ(state.elapsedHours, 13);
    // Not halved: only the wasted hour is added.
    EXPECT_EQ(state.hoursAwake, 10);
    EXPECT_EQ(state.sleepTotal, 7);
    // Parked: the cooling's failure is heard at the barrel, and nobody drives off after it.
    EXPECT_EQ(host.Cues(), (Cues{"badcool", "b19a", "cbb", "carstop", "gas-can", "pay"}));
    ExpectWaits(host, {6, 6, 2, 1.2});
    EXPECT_EQ(host.AtCue("badcool")[7], "     You ran out of gas while waiting");
  }
}

}  // namespace
}  // namespace rw::testing
