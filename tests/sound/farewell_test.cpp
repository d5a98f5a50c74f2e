#include <gtest/gtest.h>

#include <map>

#include "shell/console.h"
#include "shell/control.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"
#include "support/scripted.h"

namespace rw {
namespace {

using testing::Ending;
using testing::GameTest;
using testing::Row;
using Cues = std::vector<std::string>;

const Cues kPartingCues = {"bap", "horn", "horn2", "badcool", "pay", "bell", "getload"};

class FarewellTest : public GameTest {
 protected:
  static float DrawFor(int k) { return (static_cast<float>(k) - 0.5f) / 7; }
};

TEST_F(FarewellTest, TwoDifferentPartingCuesThenTheTitleTune) {
  for (int first = 1; first <= 7; ++first) {
    for (int second = 1; second <= 7; ++second) {
      if (second == first) continue;
      host.commands.clear();
      // The second draw repeats the first twice before it comes out different.
      random.draws = {DrawFor(first), DrawFor(first), DrawFor(first), DrawFor(second)};
      EXPECT_EQ(Run(Farewell), Ending::kProgramEnd);
      EXPECT_EQ(host.Cues(), (Cues{kPartingCues[first - 1], kPartingCues[second - 1], "ttl"}))
          << first << " then " << second;
      ExpectDrawsUsedUp();
    }
  }
}

TEST_F(FarewellTest, LeavesTheLastScreenWithTheCursorAfterOneSpaceOnRow23) {
  state.soundPlayer = "plany";
  Locate(5, 3);
  PrintLine("Your rig has been repossessed.");
  Locate(23, 1);
  Print("XYZ");
  Locate(10, 40);
  Print("ab");
  random.draws = {0.1f, 0.9f};
  int status = -1;
  try {
    Farewell();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Row(5), "  Your rig has been repossessed.");
  EXPECT_EQ(Row(10), std::string(39, ' ') + "ab");
  EXPECT_EQ(Row(23), " YZ");
  EXPECT_EQ(CursorRow(), 23);
  EXPECT_EQ(CursorCol(), 2);
  EXPECT_EQ(host.commands.back(), "plany ttl.wav > /dev/null");
  EXPECT_GE(host.presents, 1);
}

TEST_F(FarewellTest, AllFortyTwoOrderedPairsComeUpAboutEquallyOften) {
  XorshiftRandom seeded;
  seeded.Seed(12345.0f);
  UseRandom(seeded);
  constexpr int kFarewells = 42000;
  std::map<std::pair<std::string, std::string>, int> pairs;
  for (int run = 0; run < kFarewells; ++run) {
    host.commands.clear();
    ASSERT_EQ(Run(Farewell), Ending::kProgramEnd);
    const Cues cues = host.Cues();
    ASSERT_EQ(cues.size(), 3u);
    ASSERT_NE(cues[0], cues[1]);
    ASSERT_EQ(cues[2], "ttl");
    ++pairs[{cues[0], cues[1]}];
  }
  ASSERT_EQ(pairs.size(), 42u);
  // 1000 expected for each pair, with a standard deviation of about 31: 150 either way is
  // nearly five of them, far outside what a fair draw strays, while a pair that comes up a
  // sixth more or less often than its share is caught.
  for (const auto& [pair, count] : pairs) {
    EXPECT_NEAR(count, 1000, 150) << pair.first << " then " << pair.second;
  }
}

}  // namespace
}  // namespace rw
