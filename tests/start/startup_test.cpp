// Start-up: the delay option, the seed, the order of the first screens, and the restart.

#include "start/startup.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

class StartUpTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteFile("rigwain.cfg", "myplayer -q\r\n");
  }
};

TEST(DelayOption, ReadFromTheCommandLineTail) {
  struct Case {
    const char* tail;
    float scale;
  } cases[] = {
      {"", 1.0f},
      {"/D50", 0.5f},
      {"/d50", 0.5f},
      {"/D1", 0.01f},
      {"/D0", 1.0f},
      {"/D", 1.0f},
      {"/D0.5", 1.0f},
      {"/D12345", 12.34f},
      {"/D 50", 0.5f},
      {"X/D30 /D70", 0.3f},
      {"   /D200", 2.0f},
      {"/Dabc", 1.0f},
      // Four characters can ask for more than a single holds: the slowest pace there is.
      {"/D1e38", 1e36f},
      {"/D9E99", FLT_MAX},
      {"/d9d99", FLT_MAX},
      {"/D-9E9", 1.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(DelayOption(c.tail), c.scale) << '"' << c.tail << '"';
}

TEST(Seed, HoursWeighOnlyOneHundredTwentySeconds) {
  EXPECT_EQ(SeedFromTime("13:45:10"), 4270.0f);
  EXPECT_EQ(SeedFromTime("00:00:00"), 0.0f);
  EXPECT_EQ(SeedFromTime("23:59:59"), 120.0f * 23 + 60 * 59 + 59);
}

TEST_F(StartUpTest, TitleThenTablesThenTheTitleCueThenTheQuestion) {
  host.tail = "/D50";
  host.clock = 13 * 3600 + 45 * 60 + 10;
  EXPECT_EQ(Run([] { StartUp(); }), Ending::kOutOfKeys);
  EXPECT_EQ(state.pauseScale, 0.5f);
  // The title stays 6.5 s, the credit line 1.5 s more, both halved.
  ASSERT_GE(host.waits.size(), 2u);
  EXPECT_NEAR(host.waits[0], 3.25, 0.01);
  EXPECT_NEAR(host.waits[1], 0.75, 0.01);
  // Seeded once, from the time after the title's pause: 13:45:13.
  ASSERT_EQ(random.seeds.size(), 1u);
  EXPECT_EQ(random.seeds[0], SeedFromTime("13:45:13"));
  EXPECT_EQ(state.soundPlayer, "myplayer -q");
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], "myplayer -q ttl.wav > /dev/null");
  EXPECT_EQ(RowText(2).substr(36, 8), " Rigwain");
  EXPECT_EQ(RowText(24).substr(19),
            " Would you like to read the instructions ( Y or N )" + std::string(10, ' '));
  EXPECT_TRUE(Screen().cursorVisible);
  EXPECT_EQ(state.dayName[0], "Monday");
  EXPECT_EQ(state.dayName[6], "Sunday");
  EXPECT_EQ(state.ordinal[0], "");
  EXPECT_EQ(state.ordinal[4], "fourth");
  EXPECT_EQ(state.moneyFormat, "$#,###");
  EXPECT_EQ(state.centsFormat, "$#,###.##");
}

TEST_F(StartUpTest, CursorIsHiddenDuringTheTitleAndShownFromTheCreditLineOn) {
  EXPECT_EQ(Run([] { StartUp(); }), Ending::kOutOfKeys);
  ASSERT_GE(host.cursorShown.size(), 3u);
  EXPECT_FALSE(host.cursorShown[0]);  // the title's pause
  EXPECT_TRUE(host.cursorShown[1]);   // the credit line's pause
  EXPECT_TRUE(host.cursorShown.back());
}

TEST_F(StartUpTest, AKeyPressedDuringTheTitleAnswersTheInstructionsQuestion) {
  host.Type("Y");  // typed before the title's pauses even began
  EXPECT_EQ(Run([] { StartUp(); }), Ending::kOutOfKeys);
  EXPECT_NEAR(host.TotalWaited(), 8.0, 0.01);
  // The instructions' first page is up, waiting for its key.
  EXPECT_EQ(Row(1), " Instructions :");
}

TEST_F(StartUpTest, EscThenNAtTheQuestionAsksItAgain) {
  host.PressEsc();
  host.Type("n");
  int questionsSeen = 0;
  const std::string question = " Would you like to read the instructions ( Y or N )";
  host.beforeKey = [&] {
    if (RowText(24).substr(19, question.size()) == question) ++questionsSeen;
    Locate(24, 1);
    Print(std::string(79, ' '));
  };
  EXPECT_EQ(Run([] { StartUp(); }), Ending::kOutOfKeys);
  // Asked, Esc; the quit prompt (the question row was wiped); n; asked again.
  EXPECT_EQ(questionsSeen, 2);
  EXPECT_EQ(RowText(22).substr(9, 39), " Press y to leave this game or n not to");
}

TEST_F(StartUpTest, RestartKeepsTheTotalsOverTripsAndForgetsTheRest) {
  state.tripsMade = 3;
  state.totalProfit = 1234.5f;
  state.ticketCount = 2;
  state.keyText = "y";
  state.legMile[1][0] = 1;
  state.soundPlayer = "wplay";
  ResetForRestart(false);
  EXPECT_EQ(state.tripsMade, 3);
  EXPECT_EQ(state.totalProfit, 1234.5f);
  EXPECT_EQ(state.ticketCount, 2);
  EXPECT_EQ(state.keyText, "");
  EXPECT_EQ(state.legMile[1][0], 0);
  EXPECT_EQ(state.soundPlayer, "");

  state.totalProfit = 99;
  state.ticketCount = 3;
  ResetForRestart(true);  // after an accident
  EXPECT_EQ(state.tripsMade, 3);
  EXPECT_EQ(state.totalProfit, 0);
  EXPECT_EQ(state.ticketCount, 0);
}

}  // namespace
}  // namespace rw::testing
