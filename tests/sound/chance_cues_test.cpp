/*
 * Checks the sounds chosen by a random draw: road sounds, the getload cue and sirens. Each test
 * queues draws in [0, 1), calls the player function, and compares the cue names taken from the
 * commands the host was given. ExpectDrawsUsedUp then shows that the function took as many draws
 * as were queued, which matters because an extra draw would shift every later chance in a trip.
 */
#include <gtest/gtest.h>

#include "shell/trip_state.h"
#include "sound/sound.h"
#include "support/scripted.h"

namespace rw {
namespace {

using testing::GameTest;
using Cues = std::vector<std::string>;

class ChanceCueTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    state.soundPlayer = "wplay";
  }
  // The draw r that lands in the middle of k's share of [0, 1) when drawing from 1 to n.
  static float DrawFor(int k, int n) { return (static_cast<float>(k) - 0.5f) / n; }
};

TEST_F(ChanceCueTest, EachAmbientDrawPlaysItsRoadSound) {
  const std::map<int, std::string> special = {
      {3, "bull"},     {6, "bap"},       {9, "hog"},       {12, "horse"},    {15, "sir1"},
      {18, "b19"},     {21, "rnghorn1"}, {24, "rnghorn2"}, {27, "rnghorn3"}, {30, "sir2"},
      {33, "chicken"}, {36, "sir3"},     {39, "dog"},      {42, "lamb"}};
  for (int k = 1; k <= 45; ++k) {
    host.commands.clear();
    // For k = 3 the draw is 2.5 / 45, about 0.056, the middle of the third share.
    random.draws = {DrawFor(k, 45)};
    PlayAmbientCue();
    // The named cues sit on the multiples of 3 up to 42; the other numbers, 45 among them, play
    // the plain "rng".
    const auto found = special.find(k);
    EXPECT_EQ(host.Cues(), Cues{found == special.end() ? "rng" : found->second}) << "k = " << k;
    ExpectDrawsUsedUp();
  }
}

// Share k runs from (k - 1) / 45 to k / 45, so "bull" holds 2/45 to 3/45. The 1e-6 keeps each draw
// clear of float rounding at the border. 0.99999994f is the largest float below 1 and belongs to
// the last share.
TEST_F(ChanceCueTest, AmbientDrawsAtTheEdgesOfTheirShares) {
  const std::pair<float, std::string> cases[] = {{0.0f, "rng"},
                                                 {2.0f / 45 + 1e-6f, "bull"},
                                                 {3.0f / 45 - 1e-6f, "bull"},
                                                 {3.0f / 45 + 1e-6f, "rng"},
                                                 {41.0f / 45 + 1e-6f, "lamb"},
                                                 {0.99999994f, "rng"}};
  for (const auto& [r, cue] : cases) {
    host.commands.clear();
    random.draws = {r};
    PlayAmbientCue();
    EXPECT_EQ(host.Cues(), Cues{cue}) << "r = " << r;
  }
}

TEST_F(ChanceCueTest, WipersFollowEveryWetHourAndADryHourDrawsAgain) {
  // Two wet hours in a row, then a dry one; the flag may be set more than once between calls.
  random.draws = {DrawFor(3, 45)};
  state.precipitationFlag = 1;
  PlayAmbientCue();
  EXPECT_EQ(state.precipitationFlag, 0);
  state.precipitationFlag = 1;
  state.precipitationFlag = 1;
  PlayAmbientCue();
  EXPECT_EQ(state.precipitationFlag, 0);
  PlayAmbientCue();
  EXPECT_EQ(host.Cues(), (Cues{"rngww", "rngww", "bull"}));
  ExpectDrawsUsedUp();
}

// The other nine numbers play nothing, yet they still use up their draw.
TEST_F(ChanceCueTest, GetloadIsHeardOnlyOnDrawSeven) {
  for (int k = 1; k <= 10; ++k) {
    host.commands.clear();
    random.draws = {DrawFor(k, 10)};
    PlayGetloadChance();
    EXPECT_EQ(host.Cues(), k == 7 ? Cues{"getload"} : Cues{}) << "k = " << k;
    ExpectDrawsUsedUp();
  }
}

TEST_F(ChanceCueTest, OneOfThreeSirens) {
  const Cues sirens = {"sir1", "sir2", "sir3"};
  for (int k = 1; k <= 3; ++k) {
    host.commands.clear();
    random.draws = {DrawFor(k, 3)};
    PlaySiren();
    EXPECT_EQ(host.Cues(), Cues{sirens[k - 1]}) << "k = " << k;
    EXPECT_EQ(host.commands[0], "wplay " + sirens[k - 1] + ".wav > /dev/null");
    ExpectDrawsUsedUp();
  }
}

}  // namespace
}  // namespace rw
