// The accident: its kind by the driver, the weather and the speed, and the start-over question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/events.h"
#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

const std::string kQuestion = " Do you want to start over ( Y or N ) ?";

class AccidentTest : public SceneTest {
 protected:
  void Crash(int fatigue, int weather, int speed) {
    state.fatigueFactor = static_cast<int16_t>(fatigue);
    state.weatherFactor = static_cast<int16_t>(weather);
    state.speed = static_cast<int16_t>(speed);
  }
};

TEST_F(AccidentTest, TheFirstCauseThatFitsIsHeardAndTold) {
  const std::vector<std::string> asleep = {" You fell asleep at the wheel."};
  const std::vector<std::string> ditch = {" You drove off the road into a snow filled ditch."};
  const std::vector<std::string> pickUp = {" You rear-ended a pick-up with no tail lights."};
  const std::vector<std::string> speedKills = {"        Speed kills !"};
  const std::vector<std::string> slick = {" You hit a slick spot", "  and skidded off the road."};
  const std::vector<std::string> drunk = {" A drunk driver rammed your rig.",
                                          "        Tough luck !"};
  const std::vector<std::string> kAsleepCues = {"horn", "crash"};
  const std::vector<std::string> kCrash = {"crash"};
  const std::vector<std::string> kSkidCrash = {"skid", "crash"};
  const std::vector<std::string> kTwoSkids = {"skid", "skid", "crash"};
  const std::vector<std::string> kThreeSkids = {"skid", "skid", "skid", "crash"};
  struct Case {
    int fatigue;
    int weather;
    int speed;
    std::vector<std::string> cues;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // Sleepy, but at exactly 65 not asleep, and not yet speeding either.
      {25, 1, 65, kCrash, drunk},
      {25, 5, 65, kThreeSkids, slick},
      {25, 1, 66, kTwoSkids, speedKills},
      // Sleepy below 65: asleep, whatever the weather.
      {25, 50, 64, kAsleepCues, asleep},
      {25, 3, 20, kAsleepCues, asleep},
      // Exhausted: asleep at any speed in any weather.
      {100, 1, 20, kAsleepCues, asleep},
      {100, 50, 100, kAsleepCues, asleep},
      {100, 10, 82, kAsleepCues, asleep},
      // The weather rows come before the speed.
      {1, 50, 90, kCrash, ditch},
      {8, 10, 90, kSkidCrash, pickUp},
      {1, 10, 40, kSkidCrash, pickUp},
      {4, 1, 66, kTwoSkids, speedKills},
      {2, 5, 82, kTwoSkids, speedKills},
      // Wet, rain or snow at a modest speed: the slick spot; clear and dry: the drunk.
      {1, 3, 60, kThreeSkids, slick},
      {2, 5, 65, kThreeSkids, slick},
      {1, 1, 55, kCrash, drunk},
      {4, 1, 65, kCrash, drunk},
  };
  for (const Case& c : cases) {
    Fresh();
    Locate(9, 1);
    Print("the last hour's screen");
    Crash(c.fatigue, c.weather, c.speed);
    const std::string name = std::to_string(c.fatigue) + " / " + std::to_string(c.weather) +
                             " at " + std::to_string(c.speed);
    ASSERT_EQ(Run(Accident), Ending::kOutOfKeys) << name;
    ExpectDrawsUsedUp();

    std::vector<std::string> cues = {"rng"};
    cues.insert(cues.end(), c.cues.begin(), c.cues.end());
    EXPECT_EQ(host.Cues(), cues) << name;
    // The ring is heard over the last hour's screen; the crash on a cleared one.
    EXPECT_EQ(host.AtCue("rng")[9], "the last hour's screen") << name;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(host.AtCue("crash")[row], "") << name;

    std::vector<std::string> expected = c.lines;
    expected.insert(expected.end(), {"", " You lose your truck & profits.", "", "", kQuestion});
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(Row(static_cast<int>(i) + 1), expected[i]) << name << ", row " << i + 1;
    }
    EXPECT_EQ(Row(static_cast<int>(expected.size()) + 1), "") << name;
    EXPECT_EQ(CursorRow(), static_cast<int>(expected.size()));
    EXPECT_EQ(CursorCol(), static_cast<int>(kQuestion.size()) + 1);

    // Two seconds with only the accident told, before the loss is spelled out.
    ASSERT_NO_FATAL_FAILURE(ExpectWaits(host, {2.0})) << name;
    EXPECT_EQ(host.screensAtWaits[0][c.lines.size()], c.lines.back()) << name;
    EXPECT_EQ(host.screensAtWaits[0][c.lines.size() + 2], "") << name;
  }
}

TEST_F(AccidentTest, OnlyYOrNAnswersAndNEndsTheGame) {
  Crash(1, 1, 55);
  host.Type("x");
  host.PressEsc();
  host.Type("n");  // declines the quit prompt
  host.Type("N");
  // The farewell's two parting cues.
  Draws({0.0f, 0.5f});
  ASSERT_EQ(Run(Accident), Ending::kProgramEnd);
  ExpectDrawsUsedUp();
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(host.Cues(), (std::vector<std::string>{"rng", "crash", "bap", "badcool", "ttl"}));
  // The question is written once: nothing more appears on its row while keys are read.
  ASSERT_EQ(host.screensAtKeys.size(), 4u);
  for (const Screenful& screen : host.screensAtKeys) EXPECT_EQ(screen[7], kQuestion);
  EXPECT_EQ(host.screensAtKeys[3][22], "          Press y to leave this game or n not to");
}

TEST_F(AccidentTest, StartingOverKeepsTheTripCountButNotTheMoneyOrTheRecord) {
  Crash(100, 1, 70);
  state.tripsMade = 3;
  state.totalProfit = 1234.5f;
  state.ticketCount = 3;
  state.route = 1;
  host.Type("Y");
  bool clearProfitAndTickets = false;
  ASSERT_EQ(Run(Accident, &clearProfitAndTickets), Ending::kRestart);
  ExpectDrawsUsedUp();
  EXPECT_TRUE(clearProfitAndTickets);
  EXPECT_EQ(host.Cues(), (std::vector<std::string>{"rng", "horn", "crash"}));

  // The start loop's reset, and start-up's tables, as a new run begins.
  ResetForRestart(clearProfitAndTickets);
  EXPECT_EQ(state.tripsMade, 3.0f);
  EXPECT_EQ(state.totalProfit, 0.0f);
  EXPECT_EQ(state.ticketCount, 0);
  EXPECT_EQ(state.route, 0);
  ReadyForPlay();

  // Three tickets before the wreck, yet the next stop is a first offense.
  state.speed = 70;
  state.speedLimit = 55;
  host.Forget();
  Cls();
  Draws({0.0f, 0.0f, 0.0f});
  ASSERT_EQ(Run(PoliceStop), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(Row(2), " See the justice of the peace for your first offense.");
  EXPECT_EQ(Row(3), "     Wait 1 hours for your hearing.");
  EXPECT_EQ(state.ticketCount, 1);
}

}  // namespace
}  // namespace rw::testing
