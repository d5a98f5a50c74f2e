// Whole trips in a real terminal, from replays: a small driver plays a trip over the scripted
// machine from a chosen time of day (so a chosen seed) and the game records it; the real game
// then replays it in tmux, and at every key the terminal must show exactly the screen the
// scripted machine showed, down to the last figure of the settlement and the cursor, and the
// player must hear the same cues in the same order.
// RIGWAIN_SHOW_SETTLEMENT=1 prints each settlement screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/replay_run.h"
#include "e2e/tmux_session.h"
#include "e2e/trip_bot.h"
#include "replay/replay_file.h"

namespace rw::e2e {
namespace {

using testing::Prompt;

constexpr double Hms(int h, int m, int s) { return h * 3600.0 + m * 60.0 + s; }

std::string Joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

// A game folder whose player writes down the cues; the scripted run is given the same
// rigwain.cfg.
class TripTest : public ::testing::Test {
 protected:
  Game game;

  void SetUp() override { UseCueLog(game); }

  MadeTrip Make(const Plan& plan, double clock, const std::function<bool(const Log&)>& done,
                const std::string& name = "trip.rwr") {
    MadeTrip trip = MakeTrip(plan, clock, done, (game.folder.Path() / name).string());
    EXPECT_EQ(trip.failure, "");
    return trip;
  }

  // The replay's keys and the screens they answered, without their times.
  std::vector<std::string> KeysAndScreens(const std::string& name) {
    auto read = ReadReplay(game.folder.ReadFile(name).value_or(""));
    if (auto* error = std::get_if<std::string>(&read)) return {*error};
    std::vector<std::string> lines;
    for (const ReplayEvent& event : std::get<Replay>(read).events) {
      if (event.kind != ReplayEvent::Kind::kSize)
        lines.push_back(event.text + " " + std::to_string(event.screen));
    }
    return lines;
  }

  // Esc and y at the question the keyboard was handed: the game ends as a game does.
  void Leave(ReplayRun& run) {
    run.tmux().SendKeys({"Escape"});
    ASSERT_TRUE(run.tmux().WaitForText(" Press y to leave this game or n not to"))
        << run.tmux().Screen();
    run.tmux().SendKeys({"y"});
    ASSERT_TRUE(run.tmux().WaitForText("STATUS=0", 20)) << run.tmux().Screen();
  }
};

struct Route {
  const char* name;
  char key;
  double seed;  // a time of day whose trip a careful driver finishes
};

void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }

class WholeTrip : public TripTest, public ::testing::WithParamInterface<Route> {};

// A careful driver at 55 who stops, buys fuel and sleeps reaches New York with a profit, and
// the next trip's title follows. The replay is recorded again as it plays: the real game's
// recorder writes the same keys at the same screens.
TEST_P(WholeTrip, FromTheTitleToTheSettlementAndOnIntoTheNextTrip) {
  RIGWAIN_REQUIRE_TMUX();
  Plan plan;
  plan.route = GetParam().key;
  const MadeTrip trip =
      Make(plan, GetParam().seed, [](const Log& log) { return log.titlesAfterSettlement == 1; });
  ASSERT_EQ(trip.log.settlements, 1);
  ASSERT_EQ(trip.log.accidents, 0);
  EXPECT_GT(trip.log.hours, 30);
  const std::string settlement = Joined(trip.log.settlementScreen);
  if (std::getenv("RIGWAIN_SHOW_SETTLEMENT")) std::cout << settlement;
  EXPECT_NE(settlement.find(" You completed the trip in"), std::string::npos) << settlement;
  EXPECT_NE(settlement.find("     Trip expenses totaled $"), std::string::npos) << settlement;
  EXPECT_NE(settlement.find(" Postmaster pays 4.75 cents per pound on delivery."),
            std::string::npos)
      << settlement;
  EXPECT_NE(settlement.find("Your net profit this trip was $"), std::string::npos) << settlement;

  ReplayRun run(game, "trip.rwr", "/D1 --record again.rwr");
  ASSERT_TRUE(run.Walk(trip.looks)) << run.failure();
  // Every cue before the last key has played: the game waits for each.
  EXPECT_EQ(CueLog(game), trip.cues);
  Leave(run);
  const std::vector<std::string> recorded = KeysAndScreens("trip.rwr");
  std::vector<std::string> again = KeysAndScreens("again.rwr");
  // The second recording goes on past the replay: the player's Esc and y.
  ASSERT_EQ(again.size(), recorded.size() + 2);
  again.resize(recorded.size());
  EXPECT_EQ(again, recorded);
}

INSTANTIATE_TEST_SUITE_P(Routes, WholeTrip,
                         ::testing::Values(Route{"Northern", 'n', Hms(8, 0, 0)},
                                           Route{"Middle", 'm', Hms(8, 0, 0)},
                                           Route{"Southern", 's', Hms(8, 0, 0)}),
                         [](const ::testing::TestParamInfo<Route>& info) {
                           return std::string(info.param.name);
                         });

// A driver who never sleeps grows exhausted at 51 on the northern road (just under the speed
// the police watch there, and too slow for any radar) and, in the northern weather, wrecks the
// rig; y starts over at the title, from its first step.
TEST_F(TripTest, AnAccidentsStartOverAnsweredYesGoesBackToTheTitle) {
  RIGWAIN_REQUIRE_TMUX();
  Plan plan;
  plan.route = 'n';
  plan.speed = 51;
  plan.sleeps = false;
  const MadeTrip trip = Make(plan, Hms(8, 0, 0),
                             [](const Log& log) { return log.accidents == 1 && log.titles == 2; });
  ASSERT_EQ(trip.log.settlements, 0);
  const Look& title = trip.looks.back();
  EXPECT_NE(Joined(title.rows).find("╔═══"), std::string::npos) << title.Screen();
  EXPECT_EQ(trip.prompts.back(), Prompt::kInstructions) << title.Screen();

  ReplayRun run(game, "trip.rwr", "/D1");
  ASSERT_TRUE(run.Walk(trip.looks)) << run.failure();
  EXPECT_EQ(CueLog(game), trip.cues);
  Leave(run);
}

// The pace changes how long the trip takes, never what it shows.
TEST_F(TripTest, AtAHundredthOfThePaceAndAtThePaceTheSameScreens) {
  RIGWAIN_REQUIRE_TMUX();
  const MadeTrip trip = Make(Plan{}, Hms(9, 30, 0), [](const Log& log) { return log.hours == 1; });
  for (const char* pace : {"/D1", "/D100"}) {
    SCOPED_TRACE(pace);
    std::filesystem::remove(game.folder.Path() / "cues.log");
    ReplayRun run(game, "trip.rwr", pace);
    ASSERT_TRUE(run.Walk(trip.looks)) << run.failure();
    EXPECT_EQ(CueLog(game), trip.cues);
  }
}

// A replay that ends in the middle of a truck stop hands its question to the keyboard, and the
// game plays on from there as it would have.
TEST_F(TripTest, AReplayCutAtATruckStopHandsTheQuestionToTheKeyboard) {
  RIGWAIN_REQUIRE_TMUX();
  const MadeTrip trip = Make(Plan{}, Hms(8, 0, 0), [](const Log& log) { return log.hours == 12; });
  size_t gallons = 0;
  while (gallons < trip.prompts.size() && trip.prompts[gallons] != Prompt::kGallons) ++gallons;
  ASSERT_LT(gallons, trip.keys.size()) << "no fuel bought in twelve hours";
  // The replay up to the key that answers the gallons: its header, the seed, and the keys.
  std::istringstream lines(game.folder.ReadFile("trip.rwr").value_or(""));
  std::string cut;
  size_t keys = 0;
  for (std::string line; std::getline(lines, line);) {
    const bool key = line.rfind("key ", 0) == 0;
    if (key && keys == gallons) break;
    keys += key ? 1 : 0;
    cut += line + "\n";
  }
  game.folder.WriteFile("cut.rwr", cut);

  ReplayRun run(game, "cut.rwr", "/D1");
  ASSERT_TRUE(run.Walk(trip.looks, gallons + 1)) << run.failure();
  // From here the keys are typed, up to the next hour's speed question.
  size_t at = gallons;
  do {
    ASSERT_TRUE(run.Shows(trip.looks[at])) << "at key " << at << ", " << run.failure();
    const std::string& key = trip.keys[at];
    if (key == "\r") {
      run.tmux().SendKeys({"Enter"});
    } else {
      run.tmux().Type(key);
    }
    ++at;
  } while (at < trip.keys.size() && trip.prompts[at] != Prompt::kSpeed);
  ASSERT_TRUE(run.Shows(trip.looks[at])) << "at key " << at << ", " << run.failure();
}

// A key pressed while the replay waits to press its own plays instead, at once.
TEST_F(TripTest, AKeyPressedDuringTheReplayTakesOverAtOnce) {
  RIGWAIN_REQUIRE_TMUX();
  const MadeTrip trip = Make(Plan{}, Hms(8, 0, 0), [](const Log& log) { return log.hours == 1; });
  // The replay up to its first key, then that key ten minutes on.
  const std::string made = game.folder.ReadFile("trip.rwr").value_or("");
  const size_t firstKey = made.find("\nkey ");
  ASSERT_NE(firstKey, std::string::npos);
  const auto replay = std::get<Replay>(ReadReplay(made));
  size_t at = 0;
  while (replay.events[at].kind != ReplayEvent::Kind::kKey) ++at;
  const ReplayEvent key = replay.events[at];
  game.folder.WriteFile("slow.rwr", made.substr(0, firstKey + 1) + KeyLine(600000, "n", key.screen));
  ReplayRun run(game, "slow.rwr", "", false);
  ASSERT_TRUE(run.Shows(trip.looks[0])) << run.failure();
  run.tmux().Type("y");
  ASSERT_TRUE(run.tmux().WaitForTextAt(1, 1, " Instructions :", 5)) << run.tmux().Screen();
}

// A replay whose keys no longer fit the game (here: made for another screen) stops with one
// line, and the terminal is given back.
TEST_F(TripTest, AReplayThatNoLongerFitsStopsWithOneLine) {
  RIGWAIN_REQUIRE_TMUX();
  const std::string player = "./cue\r\n";
  game.folder.WriteFile("odd.rwr", ReplayHeader("/D1") + SeedLine(0, "08:00:00") +
                                       FileLine(0, "rigwain.cfg", &player, false) +
                                       KeyLine(0, "n", 0x0123456789abcdef));
  ReplayRun run(game, "odd.rwr", "", false);
  ASSERT_TRUE(run.tmux().WaitForText("STATUS=2", 20)) << run.tmux().Screen();
  // The line is wider than the window: its start is enough.
  EXPECT_NE(run.tmux().Screen().find("rigwain: odd.rwr no longer matches the game at line 5: the "
                                     "key was pressed at an"),
            std::string::npos)
      << run.tmux().Screen();
}

}  // namespace
}  // namespace rw::e2e
