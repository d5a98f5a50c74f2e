// The three built-in routes as the tables hold them after loading.

#include "trip/routes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

class RouteTablesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadRouteTables();
  }
  // The waypoint that closes a route: the first one at mile 9999.
  static int EndMarker(int route) {
    for (int leg = 1; leg < kLegs; ++leg) {
      if (state.legMile[leg][route] == 9999) return leg;
    }
    return -1;
  }
};

TEST_F(RouteTablesTest, EachRouteHasItsTotalAndEndsInNewYorkAfterItsLastTown) {
  struct Case {
    int route;
    int16_t totalMiles;
    int waypoints;
    int16_t lastTownMile;
    const char* lastTown;
    const char* roadAfterLastTown;
  } cases[] = {
      {0, 2850, 21, 2840, "Holland Tunnel", "New York streets"},
      {1, 2710, 18, 2675, "Washington Bridge", "city streets"},
      {2, 3120, 25, 3110, "Holland Tunnel", "city streets"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(state.routeMiles[c.route], c.totalMiles) << c.route;
    const int end = EndMarker(c.route);
    EXPECT_EQ(end, c.waypoints) << c.route;
    if (end < 2) continue;
    EXPECT_EQ(state.legPlace[end][c.route], "New York") << c.route;
    EXPECT_EQ(state.legEvent[end][c.route], 0.0f) << c.route;
    EXPECT_EQ(state.legRoad[end][c.route], c.roadAfterLastTown) << c.route;
    EXPECT_EQ(state.legMile[end - 1][c.route], c.lastTownMile) << c.route;
    EXPECT_EQ(state.legPlace[end - 1][c.route], c.lastTown) << c.route;
    // The odometer passes the total, and the trip ends, before the marker could be reached.
    EXPECT_LT(state.legMile[end - 1][c.route], state.routeMiles[c.route]) << c.route;
  }
}

TEST_F(RouteTablesTest, MilesRiseStrictlyAlongEveryRoute) {
  for (int route = 0; route < kRoutes; ++route) {
    const int end = EndMarker(route);
    ASSERT_GT(end, 1) << route;
    for (int leg = 2; leg <= end; ++leg) {
      EXPECT_LT(state.legMile[leg - 1][route], state.legMile[leg][route])
          << "route " << route << ", waypoint " << leg;
    }
  }
}

// The place names and roads are the game's own, spelling and all.
TEST_F(RouteTablesTest, WaypointsAsTheGameKnowsThem) {
  struct Case {
    int leg;
    int route;
    int16_t mile;
    const char* place;
    const char* road;
  } cases[] = {
      {1, 0, 90, "Barstow", "I-15 in California"},
      {13, 0, 2050, "Indianapolis", "I-70 in Indianna"},
      {16, 0, 2350, "Wheeling West Virginia", "I-70 in Ohio"},
      {20, 0, 2840, "Holland Tunnel", "I-70 in New Jersey"},
      {4, 1, 500, "End of Interstate", "I-15 in Utah"},
      {10, 1, 1590, "Demoines", "I-80 in Iowa"},
      {13, 1, 2050, "Ohio border", "Indianna Turnpike"},
      {16, 1, 2615, "East Stroudsberg", "I-80 in Pennsylvania"},
      {1, 2, 75, "Palm Springs", "I-10 in California"},
      {11, 2, 1610, "Louisiana border", "I-20 in Texas"},
      {19, 2, 2680, "Virginia border", "I-85 in North Carolina"},
      {23, 2, 2990, "New Lersey border", "I-95 in Delaware"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(state.legMile[c.leg][c.route], c.mile) << c.leg << "," << c.route;
    EXPECT_EQ(state.legPlace[c.leg][c.route], c.place) << c.leg << "," << c.route;
    EXPECT_EQ(state.legRoad[c.leg][c.route], c.road) << c.leg << "," << c.route;
  }
}

// Kind in the whole part, parameter in the fraction, worked out in single precision.
TEST_F(RouteTablesTest, EventCodesSplitIntoKindAndSinglePrecisionParameter) {
  struct Case {
    int leg;
    int route;
    float kind;
    float parameter;
  } cases[] = {
      {1, 0, 7, 0.800000191f},   // refrigeration at Barstow
      {2, 0, 1, 0},              // a time zone: whole code
      {9, 0, 2, 0.650000095f},   // toll of 65 dollars
      {8, 0, 5, 0.5f},           // weigh station
      {11, 0, 0, 0},             // nothing at St. Louis
      {22, 2, 2, 0.299999952f},  // toll of 30 dollars
      {11, 2, 5, 0},             // the weigh station open one time in two
      {15, 1, 4, 0.159999847f},  // radar
  };
  for (const Case& c : cases) {
    const float code = state.legEvent[c.leg][c.route];
    const float kind = std::floor(code);
    EXPECT_EQ(kind, c.kind) << c.leg << "," << c.route;
    EXPECT_EQ(code - kind, c.parameter) << c.leg << "," << c.route;
  }
}

TEST_F(RouteTablesTest, LoadingAgainGivesTheSameTablesAndUndoesADetour) {
  const TripState loaded = state;
  // What the Louisiana detour does to a trip, and some stray writes besides.
  for (int leg = 12; leg <= 25; ++leg) state.legMile[leg][2] += 200;
  state.routeMiles[2] += 200;
  state.legRoad[12][2] = "Arkansas county roads";
  state.legPlace[3][1] = "Nowhere";
  state.legEvent[1][0] = 8;
  state.legMile[22][1] = 1234;
  LoadRouteTables();
  EXPECT_EQ(state.routeMiles, loaded.routeMiles);
  EXPECT_EQ(state.legMile, loaded.legMile);
  EXPECT_EQ(state.legPlace, loaded.legPlace);
  EXPECT_EQ(state.legRoad, loaded.legRoad);
  EXPECT_EQ(state.legEvent, loaded.legEvent);
  EXPECT_EQ(state.legMile[22][1], 0);  // past the Northern route's end marker
}

}  // namespace
}  // namespace rw::testing
