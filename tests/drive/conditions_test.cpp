// The driver's condition and the weather of the hour, with the factors the accident roll uses.

#include "drive/conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "shell/machine.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

class ConditionsTest : public SceneTest {};

TEST_F(ConditionsTest, FatigueFollowsHoursAwakeAndTheTripsHoursPerHourSlept) {
  struct Case {
    int hoursAwake;
    int elapsedHours;
    int sleepTotal;
    std::string text;
    int factor;
  } cases[] = {
      {3, 1, 7, "rested & rearing to go.", 1},  // the first hour of a trip
      {20, 1, 7, "..EXHAUSTED..", 100},
      {19, 14, 7, "fatigued...you're getting sleepy", 25},  // ratio 2
      {2, 28, 7, "rested & rearing to go.", 1},             // ratio exactly 4
      {2, 41, 10, "..EXHAUSTED..", 100},                    // ratio 4.1
      {4, 1, 7, "fine", 2},
      {5, 35, 10, "fine", 2},  // ratio 3.5 is no matter yet
      {7, 28, 7, "fine", 2},
      {8, 1, 7, "  bored", 4},
      {9, 35, 10, "fatigued...you're getting sleepy", 25},  // 3.5 skips bored and tired
      {11, 21, 7, "  bored", 4},                            // ratio exactly 3
      {12, 21, 7, "  tired!!", 8},
      {15, 21, 7, "  tired!!", 8},
      {16, 7, 7, "fatigued...you're getting sleepy", 25},
      {19, 28, 7, "fatigued...you're getting sleepy", 25},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.hoursAwake) + " awake, " +
                              std::to_string(c.elapsedHours) + "/" + std::to_string(c.sleepTotal);
    state = TripState{};
    state.hoursAwake = static_cast<int16_t>(c.hoursAwake);
    state.elapsedHours = static_cast<int16_t>(c.elapsedHours);
    state.sleepTotal = static_cast<int16_t>(c.sleepTotal);
    UpdateFatigue();
    EXPECT_EQ(state.fatigueText, c.text) << label;
    EXPECT_EQ(state.fatigueFactor, c.factor) << label;
  }
}

constexpr int kMiddle = 0;
constexpr int kNorthern = 1;
constexpr int kSouthern = 2;

// The weather draw is (odometer + 3000) x r: the farther east, the worse it can get.
TEST_F(ConditionsTest, WeatherByTheDrawAndTheRoute) {
  struct Case {
    const char* label;
    int route;
    int odometer;
    float r;
    int lastFactor;
    std::string text;
    int factor;
    bool wet;
  } cases[] = {
      {"the first hour of a trip", kNorthern, 0, 0.999f, 0, "clear & dry", 1, false},
      {"middle, 3,399", kMiddle, 400, 3399.0f / 3400, 1, "clear & dry", 1, false},
      // 3,400 = 5,440 x 0.625 is not below the clear line: a wet road.
      {"middle, exactly 3,400", kMiddle, 2440, 0.625f, 1, "clear, but roadway is wet", 3, false},
      {"middle, exactly 4,200", kMiddle, 2600, 0.75f, 1, "clear, but roadway is wet", 3, false},
      {"middle, 4,800", kMiddle, 3000, 0.8f, 1, "fog -- limited visibility", 10, false},
      {"middle, 4,950", kMiddle, 2000, 0.99f, 1, "BLIZZARD  !!", 50, true},
      {"northern, 3,299", kNorthern, 300, 3299.0f / 3300, 1, "clear & dry", 1, false},
      {"northern, 4,500", kNorthern, 3000, 0.75f, 1, "light snow", 5, true},
      {"northern, exactly 4,800", kNorthern, 3400, 0.75f, 1, "fog -- limited visibility", 10,
       false},
      {"northern, 4,850", kNorthern, 2000, 0.97f, 1, "BLIZZARD  !!", 50, true},
      {"southern, 3,999", kSouthern, 1000, 3999.0f / 4000, 1, "clear & dry", 1, false},
      {"southern, 4,200", kSouthern, 2600, 0.75f, 1, "clear, but roadway is wet", 3, false},
      {"southern, 4,500", kSouthern, 3000, 0.75f, 1, "rain", 5, true},
      {"southern, 5,600", kSouthern, 4000, 0.8f, 1, "fog -- limited visibility", 10, false},
      {"southern, 5,940", kSouthern, 3000, 0.99f, 1, "BLIZZARD  !!", 50, true},
      // After a blizzard the road is never dry: a low draw gives a wet road.
      {"northern after a blizzard, 100", kNorthern, 0, 100.0f / 3000, 50,
       "clear, but roadway is wet", 3, false},
      {"northern after fog, 100", kNorthern, 0, 100.0f / 3000, 10, "clear & dry", 1, false},
      {"southern after a blizzard, 4,500", kSouthern, 3000, 0.75f, 50, "rain", 5, true},
  };
  for (const Case& c : cases) {
    Fresh();
    state.route = static_cast<int16_t>(c.route);
    state.odometer = static_cast<int16_t>(c.odometer);
    state.weatherFactor = static_cast<int16_t>(c.lastFactor);
    Draws({c.r});
    UpdateWeather();
    ExpectDrawsUsedUp();
    EXPECT_EQ(state.weatherText, c.text) << c.label;
    EXPECT_EQ(state.weatherFactor, c.factor) << c.label;
    EXPECT_EQ(state.precipitationFlag, c.wet ? 1 : 0) << c.label;
  }
}

// Between the snowy north and the rainy south, the middle road draws again: snow one time in
// three.
TEST_F(ConditionsTest, MiddleRoutePrecipitationIsSnowOneTimeInThree) {
  struct Case {
    float second;
    std::string text;
  } cases[] = {
      {0.0f, "light snow"}, {0.333f, "light snow"}, {0.334f, "rain"},
      {0.66f, "rain"},      {0.67f, "rain"},        {0.999f, "rain"},
  };
  for (const Case& c : cases) {
    Fresh();
    state.route = kMiddle;
    state.odometer = 2600;
    Draws({4300.0f / 5600, c.second});
    UpdateWeather();
    ExpectDrawsUsedUp();
    EXPECT_EQ(state.weatherText, c.text) << c.second;
    EXPECT_EQ(state.weatherFactor, 5) << c.second;
    EXPECT_EQ(state.precipitationFlag, 1) << c.second;
  }
}

// Only the wipers of the next hour's road sound take the flag down again.
TEST_F(ConditionsTest, ADryHourLeavesTheWetFlagStanding) {
  state.route = kSouthern;
  state.precipitationFlag = 1;
  Draws({0.5f});
  UpdateWeather();
  EXPECT_EQ(state.weatherText, "clear & dry");
  EXPECT_EQ(state.precipitationFlag, 1);
}

// Near New York on the northern road (about 2700 miles) an hour after a dry one is clear about
// 58 times in 100, wet 9, light snow 14, fog 3.5 and a blizzard 16: checked over many hours of
// the game's own generator, each within four standard errors.
TEST_F(ConditionsTest, TheNorthernWeatherNearNewYorkComesOutAtItsOdds) {
  XorshiftRandom generator;
  generator.Seed(2700);
  UseRandom(generator);
  constexpr int kHours = 200000;
  std::map<std::string, int> seen;
  for (int hour = 0; hour < kHours; ++hour) {
    state.route = kNorthern;
    state.odometer = 2700;
    state.weatherFactor = 1;  // the hour before was dry: no blizzard rule
    UpdateWeather();
    ++seen[state.weatherText];
  }
  UseRandom(random);
  // w = 5700 r against the thresholds 3300, 3800, 4600 and 4800.
  const struct {
    const char* text;
    double share;
  } odds[] = {{"clear & dry", 3300.0 / 5700},
              {"clear, but roadway is wet", 500.0 / 5700},
              {"light snow", 800.0 / 5700},
              {"fog -- limited visibility", 200.0 / 5700},
              {"BLIZZARD  !!", 900.0 / 5700}};
  int counted = 0;
  for (const auto& kind : odds) {
    const double share = static_cast<double>(seen[kind.text]) / kHours;
    const double error = std::sqrt(kind.share * (1 - kind.share) / kHours);
    EXPECT_NEAR(share, kind.share, 4 * error) << kind.text;
    counted += seen[kind.text];
  }
  EXPECT_EQ(counted, kHours);  // no other kind on this road
}

}  // namespace
}  // namespace rw::testing
