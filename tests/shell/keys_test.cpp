// One key at a time, the quit prompt, and timed waits.

#include "shell/keys.h"

#include <gtest/gtest.h>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

class KeysTest : public GameTest {};

// F1 arrives as a null character and a semicolon, so its code is 59, the same as a typed
// semicolon; only keyText tells them apart. Lower-casing must leave such pairs alone, or Up would
// change from 72 to 104.
TEST_F(KeysTest, KeysAreLowerCasedAndCodedByTheirLastCharacter) {
  struct Case {
    std::string pressed;
    std::string text;
    int code;
  } cases[] = {
      {"Y", "y", 121},
      {"n", "n", 110},
      {"3", "3", 51},
      {";", ";", 59},
      {std::string("\0;", 2), std::string("\0;", 2), 59},  // F1
      {std::string("\0H", 2), std::string("\0H", 2), 72},  // Up: not lower-cased
      {"\r", "\r", 13},
  };
  for (const Case& c : cases) {
    host.PressKey(c.pressed);
    GetKey();
    EXPECT_EQ(state.keyText, c.text);
    EXPECT_EQ(state.keyCode, c.code);
  }
}

// Four keys are read. The first Esc raises the prompt, and both x and the second Esc raise it
// again, so it is seen before three of them.
TEST_F(KeysTest, QuitPromptIsAskedUntilYOrNAndNLeavesAnEmptyKey) {
  const std::string prompt = " Press y to leave this game or n not to";
  host.PressEsc();
  host.Type("x");
  host.PressEsc();
  host.Type("N");
  // Wipe row 22 before every key, so each prompt seen is a prompt written again.
  int promptsSeen = 0;
  host.beforeKey = [&] {
    if (RowText(22).substr(9, prompt.size()) == prompt) ++promptsSeen;
    Locate(22, 1);
    Print(std::string(79, ' '));
  };
  GetKey();
  EXPECT_EQ(promptsSeen, 3);
  EXPECT_EQ(state.keyText, "");
  EXPECT_EQ(state.quitAnswer, "n");
  EXPECT_TRUE(host.keys.empty());
}

TEST_F(KeysTest, DeclinedQuitPromptStaysOnTheScreen) {
  host.PressEsc();
  host.Type("n");
  GetKey();
  EXPECT_EQ(state.keyText, "");
  EXPECT_EQ(RowText(22).substr(9, 39), " Press y to leave this game or n not to");
  EXPECT_EQ(CursorRow(), 22);
  // The 39 characters of the prompt start in column 10, so column 49 shows that the answer is not
  // echoed.
  EXPECT_EQ(CursorCol(), 49);
}

TEST_F(KeysTest, YesAtTheQuitPromptSaysFarewell) {
  random.draws = {0.0f, 0.5f};  // the farewell's two parting cues
  host.PressEsc();
  host.Type("Y");
  EXPECT_EQ(Run([] { GetKey(); }), Ending::kProgramEnd);
  ASSERT_FALSE(host.Cues().empty());
  EXPECT_EQ(host.Cues().back(), "ttl");
}

TEST_F(KeysTest, PauseIsScaledAndSleeps) {
  state.pauseScale = 0.5f;
  Pause(1.5f);
  EXPECT_NEAR(host.TotalWaited(), 0.75, 0.005);
  // The member keeps the length asked for, 1.5, not the scaled 0.75.
  EXPECT_EQ(state.pauseSeconds, 1.5f);
  EXPECT_LE(host.waits.size(), 2u);  // a sleep, not a spin on the clock
}

// The pause starts half a second before midnight. An end time of 86401.5 would never be reached by
// a clock that goes back to 0 there.
TEST_F(KeysTest, PauseAcrossMidnightLastsItsSpan) {
  state.pauseScale = 1;
  host.clock = 86400.0 - 0.5;
  Pause(2);
  EXPECT_NEAR(host.TotalWaited(), 2.0, 0.01);
}

// A key typed during a pause stays queued for the next GetKey.
TEST_F(KeysTest, PauseReadsNoKeys) {
  state.pauseScale = 1;
  host.Type("q");
  Pause(3);
  ASSERT_EQ(host.keys.size(), 1u);
  GetKey();
  EXPECT_EQ(state.keyText, "q");
}

}  // namespace
}  // namespace rw::testing
