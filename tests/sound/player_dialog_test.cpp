/*
 * Checks how the game settles on a sound player: from rigwain.cfg when it names one, otherwise by
 * a menu, a trial of three cues and a yes or no. The choice goes into state.soundPlayer, which
 * every later cue command starts with, and into the file for the next start. Keys are queued
 * before the call. When they run out, Run reports kOutOfKeys and the screen stays as it was at
 * that point, which is how the tests look at a dialog still waiting for an answer.
 */
#include <gtest/gtest.h>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "sound/sound.h"
#include "start/startup.h"
#include "support/scripted.h"

namespace rw {
namespace {

using testing::Ending;
using testing::GameTest;
using testing::Row;
using Cues = std::vector<std::string>;

// The cues of one trial, in the order they are played.
const Cues kTestCues = {"b19a", "horn", "cbb"};
const std::string kMenuQuestion = " Please press the number of the sound player program to try";

// Remembers, for every wait and every time the screen is shown, the clock and what row 2 and
// row 8 held at that moment.
class WatchingHost : public testing::ScriptedHost {
 public:
  struct Moment {
    double clock;
    std::string row2, row8;
  };
  std::vector<Moment> waited, shown;
  void Wait(double seconds) override {
    // Recorded before the base class waits, so the moment holds the clock from the start of the
    // wait.
    waited.push_back({clock, Row(2), Row(8)});
    ScriptedHost::Wait(seconds);
  }
  void Present(const ScreenImage& screen) override {
    shown.push_back({clock, Row(2), Row(8)});
    ScriptedHost::Present(screen);
  }
};

class PlayerDialogTest : public GameTest {
 protected:
  // The third row shows only the name "playwav"; the switches that go with it appear in
  // state.soundPlayer and in the saved file, not on the menu.
  void ExpectMenu() {
    EXPECT_EQ(Row(8), kMenuQuestion);
    EXPECT_EQ(Row(9), "");
    EXPECT_EQ(Row(10), " 1 = wplay");
    EXPECT_EQ(Row(11), " 2 = plany");
    EXPECT_EQ(Row(12), " 3 = playwav");
  }
  void ExpectTestPrompt() {
    EXPECT_EQ(Row(15), " Press y to use this sound player");
    EXPECT_EQ(Row(16), " or if you didn't hear anything then press n to try a different player");
  }
};

// The pause asks for 2 seconds, and a scale of 0.5 makes it 1. No key is queued, so the run stops
// at the first menu.
TEST_F(PlayerDialogTest, MenuComesTwoScaledSecondsAfterTheTitleWithTheTitleStillUp) {
  WatchingHost watching;
  // The files are carried over so that the dialog finds the same ones on this host.
  watching.files = host.files;
  UseHost(watching);
  state.pauseScale = 0.5f;
  Locate(2, 37);
  Print("Rigwain");
  const double start = watching.clock;
  EXPECT_EQ(Run(LoadSoundPlayer), Ending::kOutOfKeys);
  ExpectMenu();
  EXPECT_TRUE(watching.commands.empty());
  EXPECT_NEAR(watching.TotalWaited(), 1.0, 0.01);
  ASSERT_FALSE(watching.waited.empty());
  // The title must still be there whenever a wait begins, so the screen may not be cleared before
  // the pause is over.
  for (const auto& moment : watching.waited)
    EXPECT_EQ(moment.row2, std::string(36, ' ') + "Rigwain");
  // The first time the menu is on the screen is when the pause is over.
  const auto firstMenu = std::find_if(watching.shown.begin(), watching.shown.end(),
                                      [](const auto& m) { return m.row8 == kMenuQuestion; });
  ASSERT_NE(firstMenu, watching.shown.end());
  EXPECT_NEAR(firstMenu->clock - start, 1.0, 0.01);
  EXPECT_EQ(state.pauseSeconds, 2.0f);
}

// Only 1 to 3 name a player. The digits on either side, a letter and a function key are each read
// and dropped, without a cue or the trial prompt.
TEST_F(PlayerDialogTest, KeysThatNameNoPlayerRedrawTheMenuAndPlayNothing) {
  host.Type("09x");
  host.PressF1();
  host.Type("4");
  EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kOutOfKeys);
  EXPECT_TRUE(host.keys.empty());
  EXPECT_TRUE(host.commands.empty());
  ExpectMenu();
  EXPECT_EQ(Row(15), "");
}

TEST_F(PlayerDialogTest, EachNumberTriesItsPlayerWithTheThreeTestCues) {
  struct Case {
    std::string key, player;
  };
  const Case cases[] = {{"1", "wplay"}, {"2", "plany"}, {"3", "playwav -b332255 -v30 -k"}};
  for (const auto& c : cases) {
    host.commands.clear();
    host.Type(c.key);
    EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kOutOfKeys);
    EXPECT_EQ(host.Cues(), kTestCues) << c.key;
    EXPECT_EQ(state.soundPlayer, c.player);
    ASSERT_FALSE(host.commands.empty());
    // The second command of the trial is checked in full, to show that the player's switches reach
    // the command line.
    EXPECT_EQ(host.commands[1], c.player + " horn.wav > /dev/null");
    ExpectMenu();
    ExpectTestPrompt();
  }
}

// The 3 starts the first trial, and the semicolon, F1, < and = each repeat it, giving five rounds
// of three cues.
TEST_F(PlayerDialogTest, ReplayKeysPlayTheCuesAgainWithThePromptInPlace) {
  host.Type("3;");
  host.PressF1();
  host.Type("<=");
  // Each replay happens with the prompt still on the screen and the menu above it.
  std::vector<std::string> row15AtCue;
  host.onCommand = [&](const std::string&) { row15AtCue.push_back(Row(15)); };
  EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kOutOfKeys);
  Cues expected;
  for (int round = 0; round < 5; ++round)
    expected.insert(expected.end(), kTestCues.begin(), kTestCues.end());
  EXPECT_EQ(host.Cues(), expected);
  ASSERT_EQ(row15AtCue.size(), 15u);
  EXPECT_EQ(row15AtCue[0], "");
  // The first three cues play before the prompt is written, so it is looked for from index 3 on.
  for (std::size_t i = 3; i < row15AtCue.size(); ++i) {
    EXPECT_EQ(row15AtCue[i], " Press y to use this sound player") << "cue " << i;
  }
  ExpectMenu();
  EXPECT_FALSE(host.files.count("rigwain.cfg"));
}

// The "1" matters here: it is taken as an answer to the prompt and not as a menu choice, so only
// the three cues of player 2 are heard.
TEST_F(PlayerDialogTest, AnyOtherAnswerGoesBackToTheMenu) {
  for (const std::string answer : {"n", "x", "1", "\r"}) {
    host.commands.clear();
    host.Type("2" + answer);
    EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kOutOfKeys) << answer;
    EXPECT_EQ(host.Cues(), kTestCues) << answer;
    ExpectMenu();
    EXPECT_EQ(Row(15), "") << "the menu was not drawn afresh after " << answer;
  }
  EXPECT_FALSE(host.files.count("rigwain.cfg"));
}

// A capital Y counts as yes. The second trial starts at command 3, after the three cues of the
// first, and only the accepted player is saved, with its switches and a CR LF.
TEST_F(PlayerDialogTest, AnotherPlayerCanBePickedAfterSayingNo) {
  host.Type("1n3Y");
  EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kReturned);
  EXPECT_EQ(host.Cues(), (Cues{"b19a", "horn", "cbb", "b19a", "horn", "cbb"}));
  EXPECT_EQ(host.commands[3], "playwav -b332255 -v30 -k b19a.wav > /dev/null");
  EXPECT_EQ(state.soundPlayer, "playwav -b332255 -v30 -k");
  EXPECT_EQ(ReadFile("rigwain.cfg"), "playwav -b332255 -v30 -k\r\n");
  // Start-up goes on from a cleared screen.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
  EXPECT_EQ(CursorRow(), 1);
}

// After a declined quit GetKey hands back an empty key, which must count as no player and bring
// the menu up again.
TEST_F(PlayerDialogTest, ADeclinedQuitAtTheMenuIsNoChoice) {
  host.PressEsc();
  host.Type("n");
  EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kOutOfKeys);
  EXPECT_TRUE(host.commands.empty());
  ExpectMenu();
  EXPECT_EQ(Row(22), "") << "the menu was not drawn afresh over the quit prompt";
}

TEST_F(PlayerDialogTest, QuittingAtTheFirstMenuSaysFarewellWithNoPlayer) {
  host.PressEsc();
  host.Type("y");
  random.draws = {0.0f, 0.5f};
  EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kProgramEnd);
  EXPECT_EQ(host.commands,
            (std::vector<std::string>{" bap.wav > /dev/null", " badcool.wav > /dev/null",
                                      " ttl.wav > /dev/null"}));
}

// Failing to save does not undo the choice: the dialog returns normally, and its message is the
// only text left on the screen.
TEST_F(PlayerDialogTest, AFileThatCannotBeWrittenIsSaidOnceAndTheChoiceHolds) {
  host.unsavable.insert("rigwain.cfg");
  host.Type("2y");
  EXPECT_EQ(Run(ChooseSoundPlayer), Ending::kReturned);
  EXPECT_EQ(state.soundPlayer, "plany");
  EXPECT_EQ(Row(20), " Could not save rigwain.cfg: the player is used for this game only.");
  for (int row = 1; row <= 25; ++row) {
    if (row != 20) {
      EXPECT_EQ(Row(row), "") << "row " << row;
    }
  }
}

// Start-up as a whole: the dialog only when there is nothing to read, then the title tune and
// the instructions question.
class StartUpPlayerTest : public PlayerDialogTest {};

// An empty file counts as no file. Otherwise the first field is the player: it ends at a comma
// unless it is quoted, so "aplay -q, loud" keeps its comma only inside quotes. A file that answers
// the question is left as it was, byte for byte.
TEST_F(StartUpPlayerTest, FileAnswersTheQuestionOrTheDialogAsksIt) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string keys, player;
    Cues cues;
    std::string savedFile;
  };
  const Case cases[] = {
      {"no file",
       std::nullopt,
       "3y",
       "playwav -b332255 -v30 -k",
       {"b19a", "horn", "cbb", "ttl"},
       "playwav -b332255 -v30 -k\r\n"},
      {"empty file", "", "1y", "wplay", {"b19a", "horn", "cbb", "ttl"}, "wplay\r\n"},
      {"saved choice", "plany\r\n", "", "plany", {"ttl"}, "plany\r\n"},
      {"without CR", "aplay -q\n", "", "aplay -q", {"ttl"}, "aplay -q\n"},
      {"comma", "aplay -q, loud\r\n", "", "aplay -q", {"ttl"}, "aplay -q, loud\r\n"},
      {"quoted", "\"aplay -q, loud\"\r\n", "", "aplay -q, loud", {"ttl"}, "\"aplay -q, loud\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh state the player of the case before would still be set.
    state = TripState{};
    host.commands.clear();
    host.files.erase("rigwain.cfg");
    // A case without a file differs from one with an empty file, so the optional is tested and not
    // the text.
    if (c.file) WriteFile("rigwain.cfg", *c.file);
    host.Type(c.keys);
    EXPECT_EQ(Run(StartUp), Ending::kOutOfKeys);
    EXPECT_EQ(state.soundPlayer, c.player);
    EXPECT_EQ(host.Cues(), c.cues);
    EXPECT_EQ(host.commands.back(), c.player + " ttl.wav > /dev/null");
    EXPECT_EQ(ReadFile("rigwain.cfg"), c.savedFile);
    EXPECT_EQ(Row(24),
              std::string(19, ' ') + " Would you like to read the instructions ( Y or N )");
  }
}

TEST_F(StartUpPlayerTest, TheNextStartAfterSavingShowsNoDialog) {
  host.Type("2y");
  EXPECT_EQ(Run(StartUp), Ending::kOutOfKeys);
  ASSERT_EQ(ReadFile("rigwain.cfg"), "plany\r\n");
  state = TripState{};
  host.commands.clear();
  WatchingHost watching;
  // This copy brings the file saved by the first start to the new host.
  watching.files = host.files;
  UseHost(watching);
  EXPECT_EQ(Run(StartUp), Ending::kOutOfKeys);
  EXPECT_EQ(watching.Cues(), Cues{"ttl"});
  EXPECT_EQ(state.soundPlayer, "plany");
  // Every screen shown is checked, because a dialog that came and went would leave no trace on the
  // last one.
  for (const auto& moment : watching.shown) EXPECT_NE(moment.row8, kMenuQuestion);
}

}  // namespace
}  // namespace rw
