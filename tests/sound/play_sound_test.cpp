/*
 * Checks how a cue becomes a command. CueCommandLine builds the text from player and cue,
 * PlaySound shows the screen and then runs that line through the host, and PlayCue does the same
 * with the player held in the trip state.
 */
#include <gtest/gtest.h>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "sound/sound.h"
#include "support/scripted.h"

namespace rw {
namespace {

using testing::GameTest;

TEST(CueCommandLineTest, NamesThePlayerTheWavFileAndTheNullDevice) {
  struct Case {
    std::string player, cue, line;
  };
  const Case cases[] = {
      {"playwav -b332255 -v30 -k", "horn", "playwav -b332255 -v30 -k horn.wav > /dev/null"},
      {"wplay", "gas-can", "wplay gas-can.wav > /dev/null"},
      {"aplay -q", "ttl", "aplay -q ttl.wav > /dev/null"},
      // Nobody picked a player yet: the line still starts with the space.
      {"", "bap", " bap.wav > /dev/null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CueCommandLine(c.player, c.cue), c.line) << c.player << " / " << c.cue;
  }
}

class PlaySoundTest : public GameTest {};

TEST_F(PlaySoundTest, RunsOneLineAfterTheScreenIsShown) {
  // The count is taken inside the hook, at the moment the command runs, because a count read
  // afterwards could not show the order. If no command ran, -1 would remain.
  int presentsWhenRun = -1;
  host.onCommand = [&](const std::string&) { presentsWhenRun = host.presents; };
  PlaySound("plany", "stp");
  ASSERT_EQ(host.commands, std::vector<std::string>{"plany stp.wav > /dev/null"});
  EXPECT_GE(presentsWhenRun, 1) << "the screen was not flushed before the cue";
}

TEST_F(PlaySoundTest, PlayCueUsesTheChosenPlayer) {
  state.soundPlayer = "wplay";
  PlayCue("wake");
  EXPECT_EQ(host.commands, std::vector<std::string>{"wplay wake.wav > /dev/null"});
}

}  // namespace
}  // namespace rw
