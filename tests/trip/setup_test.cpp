// The scene at the Los Angeles terminal: cargo, weight, the first tank, tires and route, up to
// the hand-over to the road.

#include "trip/setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/control.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

const std::string kMonday8 = ClockRow("Monday", " 8 A M");
const std::string kMonday9 = ClockRow("Monday", " 9 A M");
const std::string kWeightQuestion = " How many pounds will you carry (40,000 is the legal limit)";

class TripSetupTest : public SceneTest {
 protected:
  // What follows the setup (the farewell for now, the road later) may take draws that this
  // script does not give; reaching it is the end of the scene either way.
  Ending RunToTheRoad() {
    return Run([] {
      try {
        SetUpTrip();
      } catch (const OutOfDraws&) {
        throw ProgramEnd{};
      }
    });
  }

  // The cues of the setup itself: up to and including "start".
  std::vector<std::string> SetupCues() const {
    std::vector<std::string> cues = host.Cues();
    const auto start = std::find(cues.begin(), cues.end(), "start");
    if (start != cues.end()) cues.erase(start + 1, cues.end());
    return cues;
  }
};

TEST_F(TripSetupTest, AWholeSetupFromClockToRoute) {
  state.tripsMade = 2;
  host.Type("1");
  host.TypeLine("40000");
  host.Type("n");
  host.Type("m");
  ASSERT_EQ(RunToTheRoad(), Ending::kProgramEnd);
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(SetupCues(), (std::vector<std::string>{"load", "bell", "gas", "pay", "start"}));
  EXPECT_EQ(host.commands.front(), "player load.wav > /dev/null");

  const Screenful& loading = host.AtCue("load");
  EXPECT_EQ(loading[1], kMonday8);
  EXPECT_EQ(loading[13], kWeightQuestion + " ? 40000");
  EXPECT_EQ(loading[14], "");
  EXPECT_EQ(loading[15], "    They are loading your truck now.");

  const Screenful& leaving = host.AtCue("start");
  EXPECT_EQ(leaving[1], kMonday9);
  EXPECT_EQ(leaving[2], "");
  EXPECT_EQ(leaving[3], " You paid $190.00 for a nearly full tank of diesel fuel.");
  EXPECT_EQ(leaving[4], "");
  EXPECT_EQ(leaving[5], " Two of your tires are worn.  Do you want replacements ( Y or N )?");
  for (int row = 6; row <= 9; ++row) EXPECT_EQ(leaving[row], "") << row;
  EXPECT_EQ(leaving[10], " You may choose the Northern, Middle or Southern route.");
  EXPECT_EQ(leaving[11], "     Which route do you choose ( N, M or S )");

  // The two clock lines, 1.2 s each; nothing else waits.
  ExpectWaits(host, {1.2, 1.2});

  EXPECT_EQ(state.cargoType, kOranges);
  EXPECT_EQ(state.cargoWeight, 40000.0f);
  EXPECT_EQ(state.tripExpenses, 190.0f);
  EXPECT_EQ(state.odometer, 0);
  EXPECT_EQ(state.hoursAwake, 3);
  EXPECT_EQ(state.sleepTotal, 7);
  EXPECT_EQ(state.elapsedHours, 1);
  EXPECT_EQ(state.dayIndex, 0);
  EXPECT_EQ(state.clockHour, 9);
  EXPECT_EQ(state.clockSuffix, "A M");
  EXPECT_EQ(state.tireRisk, 10.0f);
  EXPECT_EQ(state.fuel, 190.0f);
  EXPECT_EQ(state.nextLeg, 1);
  EXPECT_EQ(state.spareTire, 1.0f);
  EXPECT_EQ(state.speedLimit, 55);
  EXPECT_EQ(state.tripsMade, 3.0f);
  EXPECT_EQ(state.route, 0);
  EXPECT_EQ(state.policeLevel, 2);
  EXPECT_EQ(state.routeMiles[0], 2850);
  EXPECT_EQ(state.legPlace[1][2], "Palm Springs");
}

TEST_F(TripSetupTest, TheCargoScreenIsWrittenAgainUntilTheKeyIsOneTwoOrThree) {
  int keysRead = 0;
  host.beforeKey = [&keysRead] {
    // Spoil the block once; a rewrite from row 3 must mend it.
    if (++keysRead == 1) {
      Locate(4, 1);
      Print("spoilt");
    }
  };
  host.Type("x");
  host.PressF1();
  host.PressEsc();
  host.Type("n");  // declines the quit prompt: an empty key, asked again
  host.Type("3");
  ASSERT_EQ(RunToTheRoad(), Ending::kOutOfKeys);  // now at the weight question
  EXPECT_EQ(state.cargoType, kMail);
  const Screenful screen = Snap();
  const Screenful expected = {
      "",
      kMonday8,
      "",
      " You are at the Los Angeles trucking terminal.",
      " Three types of cargo are available:",
      "",
      "    1--oranges  (highest profit if they don't spoil)",
      "    2--freight forwarding  (penalty for late delivery)",
      "    3--U.S. Mail  (lowest rate, but no hurry to arrive)",
      "",
      " The cargo is due in New York by 4 PM on Thursday.",
      "",
      " Which type of cargo do you want ( 1, 2 or 3 )",
      kWeightQuestion + " ?",
  };
  for (size_t row = 1; row < expected.size(); ++row) EXPECT_EQ(screen[row], expected[row]) << row;
}

TEST_F(TripSetupTest, TheCargoTypeIsTheDigitPressed) {
  for (const char* key : {"1", "2", "3"}) {
    Fresh();
    host.Type(key);
    ASSERT_EQ(RunToTheRoad(), Ending::kOutOfKeys) << key;
    EXPECT_EQ(state.cargoType, key[0] - '0') << key;
  }
}

TEST_F(TripSetupTest, TheWeightMustBeAtLeastHalfALoadAndIsCutToWhatTheTrailerHolds) {
  const std::string refused = " You can't make a living on half a load.";
  const std::string filled = " 50,000 pounds of cargo has filled your trailer!";
  struct Case {
    std::vector<std::string> typed;
    float weight;
    bool refusedOnce;
    bool cut;
  } cases[] = {
      {{"24999", "25000"}, 25000, true, false},
      {{"", "40000"}, 40000, true, false},  // an empty line is 0 pounds
      {{"25000"}, 25000, false, false},
      {{"50000"}, 50000, false, false},
      {{"50000.5"}, 50000, false, true},
      {{"60000"}, 50000, false, true},
  };
  for (const Case& c : cases) {
    const std::string label = c.typed.back();
    Fresh();
    host.Type("2");
    for (const std::string& line : c.typed) host.TypeLine(line);
    host.Type("nm");
    ASSERT_EQ(RunToTheRoad(), Ending::kProgramEnd) << label;
    EXPECT_EQ(state.cargoWeight, c.weight) << label;
    const Screenful& loading = host.AtCue("load");
    EXPECT_EQ(loading[13], kWeightQuestion + " ? " + c.typed.back()) << label;
    EXPECT_EQ(loading[14], c.refusedOnce ? refused : "") << label;
    // The cut's message stands for a 2 s pause, between the two clock lines.
    ASSERT_EQ(host.waits.size(), c.cut ? 3u : 2u) << label;
    if (c.cut) {
      EXPECT_NEAR(host.waits[1], 2.0, 0.01) << label;
      EXPECT_EQ(host.screensAtWaits[1][16], filled) << label;
    }
  }
}

// The answers after the cargo and the weight, the tires' effect, and the cues between the
// fuel receipt and "start".
TEST_F(TripSetupTest, TireAnswersAcceptedAndRejected) {
  struct Case {
    const char* keys;  // "\r" ends a typed line
    float tireRisk;
    float spareTire;
    float tripExpenses;
    std::vector<std::string> tireCues;
    bool rejectedOnce;
  } cases[] = {
      {"n", 10, 1, 190, {}, false},
      {"yx\r1\rn", 10, 1, 190, {}, true},  // declined after a rejected try
      {"yretread\r2\r", 4, 1, 390, {"chngtire", "chngtire", "pay"}, false},
      {"yRetread\r2\r", 4, 1, 390, {"chngtire", "chngtire", "pay"}, false},
      {"Yr\r1\r", 7, 1, 290, {"chngtire", "pay"}, false},
      {"yn\r2\r", 2, 1, 590, {"chngtire", "chngtire", "pay"}, false},
      {"yNew\r3\r", 2, 2, 790, {"chngtire", "chngtire", "pay"}, false},  // the third is a spare
      {"yn\r1.5\r", 4, 1, 490, {"chngtire", "pay"}, false},
      {"yx\r0\r", 10, 1, 190, {}, false},  // nothing bought, whatever the type
      {"y\r0\r", 10, 1, 190, {}, false},
      {"yr\r3\rn", 10, 1, 190, {}, true},  // no third retread as a spare
      {"yn\r-1\rn", 10, 1, 190, {}, true},
      {"yn\r2.5\rn", 10, 1, 190, {}, true},
      {"y\r1\rn", 10, 1, 190, {}, true},  // no type at all
      {"yx\r1\ryr\r1\r", 7, 1, 290, {"chngtire", "pay"}, true},
  };
  for (const Case& c : cases) {
    const std::string label = c.keys;
    Fresh();
    host.Type("3");
    host.TypeLine("30000");
    host.Type(c.keys);
    host.Type("m");
    // An accepted answer goes straight on to the route; a rejected one asks about tires again.
    ASSERT_EQ(RunToTheRoad(), Ending::kProgramEnd) << label;
    EXPECT_TRUE(host.keys.empty()) << label;
    EXPECT_EQ(state.route, 0) << label;
    EXPECT_EQ(state.tireRisk, c.tireRisk) << label;
    EXPECT_EQ(state.spareTire, c.spareTire) << label;
    EXPECT_EQ(state.tripExpenses, c.tripExpenses) << label;
    std::vector<std::string> cues = {"load", "bell", "gas", "pay"};
    cues.insert(cues.end(), c.tireCues.begin(), c.tireCues.end());
    cues.push_back("start");
    EXPECT_EQ(SetupCues(), cues) << label;
    const Screenful& leaving = host.AtCue("start");
    EXPECT_EQ(leaving[9], c.rejectedOnce ? " I did not understand your answers." : "") << label;
  }
}

TEST_F(TripSetupTest, TheTireQuestionsOnTheScreen) {
  host.Type("1");
  host.TypeLine("40000");
  host.Type("qy");  // q is no answer
  host.TypeLine("x");
  host.TypeLine("1");
  ASSERT_EQ(RunToTheRoad(), Ending::kOutOfKeys);  // asked about tires again
  const Screenful screen = Snap();
  EXPECT_EQ(screen[5], " Two of your tires are worn.  Do you want replacements ( Y or N )?");
  EXPECT_EQ(screen[6], " A new tire costs $200.00.  A retread costs $100.00.");
  EXPECT_EQ(screen[7], "     Which type do you want  ? x");
  EXPECT_EQ(screen[8], "     How many ? 1");
  EXPECT_EQ(screen[9], " I did not understand your answers.");
  EXPECT_EQ(screen[10], " Let's try again!");
}

TEST_F(TripSetupTest, TheRouteLetterSetsRouteAndPoliceLevel) {
  struct Case {
    const char* keys;
    int16_t route;
    int16_t policeLevel;
  } cases[] = {
      {"n", 1, 4}, {"N", 1, 4}, {"m", 0, 2},         {"M", 0, 2},
      {"s", 2, 1}, {"S", 2, 1}, {"x\x1bnq s", 2, 1},  // a wrong key and a declined quit prompt are
                                                      // asked again
  };
  for (const Case& c : cases) {
    const std::string label = c.keys;
    Fresh();
    host.Type("2");
    host.TypeLine("40000");
    host.Type("n");
    host.Type(c.keys);
    ASSERT_EQ(RunToTheRoad(), Ending::kProgramEnd) << label;
    EXPECT_TRUE(host.keys.empty()) << label;
    EXPECT_EQ(state.route, c.route) << label;
    EXPECT_EQ(state.policeLevel, c.policeLevel) << label;
    EXPECT_EQ(SetupCues().back(), "start") << label;
  }
}

}  // namespace
}  // namespace rw::testing
