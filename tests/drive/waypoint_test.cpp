// Passing a waypoint: its name on row 4, its event by the kind of its code, the event area
// blanked, and on to the next waypoint.

#include "drive/waypoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"
#include "trip/routes.h"

namespace rw::testing {
namespace {

constexpr int kMiddle = 0;
constexpr int kSouthern = 2;

const std::string kLeftovers(80, '#');

class WaypointTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    OnTheRoad(kMiddle, 1);
  }

  void OnTheRoad(int route, int nextLeg) {
    LoadRouteTables();
    state.route = static_cast<int16_t>(route);
    state.nextLeg = static_cast<int16_t>(nextLeg);
    state.odometer = state.legMile[nextLeg][route];
    state.elapsedHours = 10;
    state.speed = 55;
    state.speedLimit = 45;
    state.cargoType = kMail;
    state.cargoWeight = 40000;
    state.fuel = 150;
  }

  // A screen full of an earlier hour's text, to see what is written over and what is not.
  static void FillScreen() {
    for (int row = 2; row <= 24; ++row) {
      Locate(row, 1);
      Print(kLeftovers);
    }
    Locate(24, 1);
    PrintLine("the last line");
  }

  // The waypoint's own code for the test, in place of the route's.
  void CodeOfNextWaypoint(float code) { state.legEvent[state.nextLeg][state.route] = code; }
};

TEST_F(WaypointTest, AWaypointWithoutAnEventIsOnlyAnnouncedAndTheEventAreaBlanked) {
  OnTheRoad(kMiddle, 11);  // St. Louis, code 0
  FillScreen();
  ASSERT_EQ(Run(PassWaypoint), Ending::kReturned);
  EXPECT_TRUE(host.commands.empty());
  EXPECT_TRUE(host.waits.empty());
  EXPECT_EQ(random.taken, 0);

  EXPECT_EQ(state.nextLeg, 12);
  EXPECT_EQ(state.speedLimit, 55);
  EXPECT_EQ(state.eventParam, 0.0f);
  // Row 4 is written over, not cleared: the rest of the earlier line stays behind the name.
  const std::string passed = " You have just passed St. Louis";
  EXPECT_EQ(Row(4), passed + kLeftovers.substr(passed.size()));
  // Rows 5 to 11 lose their first 70 columns; the right edge and the rows below stay.
  for (int row = 5; row <= 11; ++row) EXPECT_EQ(Row(row), std::string(70, ' ') + "##########");
  for (int row = 12; row <= 23; ++row) EXPECT_EQ(Row(row), kLeftovers) << row;
  EXPECT_EQ(Row(24), "the last line" + kLeftovers.substr(13));
  EXPECT_EQ(Row(3), kLeftovers);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 1);
}

TEST_F(WaypointTest, ATimeZoneSetsTheClockAheadUnderTheWaypointsName) {
  OnTheRoad(kMiddle, 2);  // Needles, code 1
  FillScreen();
  ASSERT_EQ(Run(PassWaypoint), Ending::kReturned);
  ASSERT_EQ(host.waits.size(), 1u);  // the clock line's pause
  const Screenful& clock = host.screensAtWaits[0];
  EXPECT_EQ(clock[1], ClockRow("Monday", " 7 P M"));
  EXPECT_EQ(clock[4].substr(0, 30), " You have just passed Needles#");
  EXPECT_EQ(clock[5], " Time zone changes -- set clock ahead one hour." + kLeftovers.substr(47));
  EXPECT_EQ(state.elapsedHours, 11);
  EXPECT_EQ(state.nextLeg, 3);
  EXPECT_EQ(state.eventParam, 1.0f);
  EXPECT_EQ(state.speedLimit, 55);
  // The event's line goes with the rest of the event area.
  EXPECT_EQ(Row(5), std::string(70, ' ') + "##########");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 1);
}

TEST_F(WaypointTest, KindsWithoutAnEventAreOnlyAnnounced) {
  for (float code : {0.0f, 0.75f, 9.0f, 9.5f, 12.0f, -0.5f, -3.0f}) {
    Fresh();
    OnTheRoad(kSouthern, 3);  // Phoenix
    CodeOfNextWaypoint(code);
    FillScreen();
    ASSERT_EQ(Run(PassWaypoint), Ending::kReturned) << code;
    EXPECT_TRUE(host.commands.empty()) << code;
    EXPECT_TRUE(host.waits.empty()) << code;
    EXPECT_EQ(random.taken, 0) << code;
    EXPECT_EQ(state.eventParam, code) << code;
    EXPECT_EQ(state.nextLeg, 4) << code;
    EXPECT_EQ(state.elapsedHours, 10) << code;
    EXPECT_EQ(Row(4).substr(0, 30), " You have just passed Phoenix#") << code;
    EXPECT_EQ(Row(11), std::string(70, ' ') + "##########") << code;
  }
}

// Each kind runs its own scene, which finds the waypoint's code in `eventParam`, the limit back
// at 55 and `nextLeg` still on the waypoint just passed.
TEST_F(WaypointTest, TheKindOfTheCodeChoosesTheEvent) {
  struct Case {
    const char* label;
    int leg;  // of the middle route
    int cargoType;
    std::vector<float> draws;
    std::string firstCue;  // "" for a scene that plays none
    int row;               // the row that shows the scene ran, with the text it shows then
    std::string text;
    int limitAfter;
    int speed = 50;
    int tickets = 0;
  } cases[] = {
      {"toll 2.65", 9, 3, {}, "stp", 5, " STOP!   Pay toll of $65.00", 55},
      {"toll 2.40", 10, 3, {}, "stp", 5, " STOP!   Pay toll of $40.00", 55},
      {"construction 3.65", 3, 3, {0.7f}, "", 5, " Construction ahead !!", 35},
      {"no construction 3.65", 3, 3, {0.6f}, "", 5, "", 55},
      // Clocked at the speed + 5 x 0.4 - 2: at 50 no ticket under the 55 the waypoint set,
      // where the 35 before it would have drawn a stop; at 62 the siren.
      {"radar 4.25 at 50", 16, 3, {0.5f, 0.4f}, "", 5, "", 55},
      {"radar 4.25 at 62",
       16,
       3,
       {0.5f, 0.4f, 0.0f, 0.0f, 0.0f},
       "sir1",
       5,
       " You were just clocked by radar at 62 MPH.",
       55,
       62,
       1},
      {"no radar 4.25", 16, 3, {0.2f}, "", 5, "", 55},
      {"weigh station 5.5",
       4,
       3,
       {0.7f, 0.0f},
       "stp",
       10,
       " Weighing station open -- trucks must stop.",
       55},
      {"rock slide 6.75",
       17,
       3,
       {0.8f, 0.0f},
       "",
       5,
       " A rock slide has blocked the Alleghany Tunnel entrance.",
       55},
      {"no rock slide 6.75", 17, 3, {0.7f}, "", 5, "", 55},
      {"refrigeration 7.80, oranges",
       1,
       1,
       {0.9f, 0.0f},
       "badcool",
       5,
       " The trailer refrigeration unit has failed endangering the cargo.",
       55},
      {"refrigeration 7.80, freight", 1, 2, {}, "", 5, "", 55},
  };
  for (const Case& c : cases) {
    Fresh();
    OnTheRoad(kMiddle, c.leg);
    state.speed = static_cast<int16_t>(c.speed);
    state.speedLimit = 35;
    state.cargoType = static_cast<int16_t>(c.cargoType);
    state.cargoWeight = 30000;
    random.draws.assign(c.draws.begin(), c.draws.end());
    struct Moment {
      float eventParam;
      int speedLimit;
      int nextLeg;
    };
    std::vector<Moment> atCues;
    host.onCommand = [&atCues](const std::string&) {
      atCues.push_back({state.eventParam, state.speedLimit, state.nextLeg});
    };
    ASSERT_EQ(Run(PassWaypoint), Ending::kReturned) << c.label;
    ExpectDrawsUsedUp();
    EXPECT_EQ(state.nextLeg, c.leg + 1) << c.label;
    EXPECT_EQ(state.speedLimit, c.limitAfter) << c.label;
    EXPECT_EQ(state.ticketCount, c.tickets) << c.label;
    // What the scene wrote, seen at its last pause before the area was blanked.
    if (c.text.empty()) {
      EXPECT_TRUE(host.waits.empty()) << c.label;
    } else {
      ASSERT_FALSE(host.screensAtWaits.empty()) << c.label;
      EXPECT_EQ(host.screensAtWaits.back()[c.row], c.text) << c.label;
    }
    EXPECT_EQ(Row(c.row), "") << c.label;
    if (c.firstCue.empty()) {
      EXPECT_TRUE(host.commands.empty()) << c.label;
      continue;
    }
    ASSERT_FALSE(atCues.empty()) << c.label;
    EXPECT_EQ(host.Cues().front(), c.firstCue) << c.label;
    EXPECT_EQ(atCues.front().eventParam, state.legEvent[c.leg][kMiddle]) << c.label;
    EXPECT_EQ(atCues.front().speedLimit, 55) << c.label;
    EXPECT_EQ(atCues.front().nextLeg, c.leg) << c.label;
  }
}

TEST_F(WaypointTest, TollsArePaidToTheCent) {
  struct Case {
    int route;
    int leg;
    float dollars;
  } cases[] = {{kMiddle, 9, 65}, {kMiddle, 10, 40}, {kSouthern, 22, 30}, {kSouthern, 23, 25}};
  for (const Case& c : cases) {
    Fresh();
    OnTheRoad(c.route, c.leg);
    state.tripExpenses = 190;
    ASSERT_EQ(Run(PassWaypoint), Ending::kReturned) << c.dollars;
    EXPECT_NEAR(state.tripExpenses, 190 + c.dollars, 0.001f) << c.dollars;
    EXPECT_EQ(host.Cues(), (std::vector<std::string>{"stp", "pay", "start"})) << c.dollars;
  }
}

// The event area ends at row 11: what a scene wrote below it stays under the next question.
TEST_F(WaypointTest, AWeighStationsLastLinesStayBelowTheEventArea) {
  OnTheRoad(kMiddle, 4);  // Gallup, 5.5
  state.cargoWeight = 40000;
  state.fuel = 150;  // 40,000 + 19,000 + 1,050: fined whatever the driver weighs
  Draws({0.7f, 0.0f, 0.0f});
  ASSERT_EQ(Run(PassWaypoint), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Row(11), "");
  EXPECT_EQ(Row(12), "     Overweight fine is $200.00 plus 2 cents/pound.");
  EXPECT_EQ(Row(13), " Pay fine of $  201.00");
  EXPECT_EQ(CursorRow(), 5);
}

// Kind 8 is the end of the road: the waypoint is counted, and New York takes over from there.
TEST_F(WaypointTest, KindEightCountsTheWaypointAndArrives) {
  OnTheRoad(kSouthern, 24);  // the Holland Tunnel
  CodeOfNextWaypoint(8.5f);
  FillScreen();
  struct Moment {
    int nextLeg = 0;
    float eventParam = 0;
    std::string row6;
  };
  std::vector<Moment> atCues;
  host.onCommand = [&atCues](const std::string&) {
    atCues.push_back({state.nextLeg, state.eventParam, Row(6)});
  };
  Draws({0.1f, 0.5f, 0.9f, 0.3f, 0.7f, 0.2f, 0.6f, 0.4f});
  const Ending ending = Run(PassWaypoint);
  EXPECT_NE(ending, Ending::kReturned);
  EXPECT_NE(ending, Ending::kOutOfDraws);
  ASSERT_FALSE(atCues.empty());
  EXPECT_EQ(atCues.front().nextLeg, 25);
  EXPECT_EQ(atCues.front().eventParam, 8.5f);
  // The event area is not blanked for an arrival.
  EXPECT_EQ(atCues.front().row6, kLeftovers);
}

}  // namespace
}  // namespace rw::testing
