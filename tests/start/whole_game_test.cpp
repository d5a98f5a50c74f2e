// Thousands of whole games over the scripted machine: a seeded generator and a driver who
// answers whatever the screen asks with any legal answer (and some that are not). What must
// always hold is checked at every key and every pause; the endings and the stated odds are
// counted at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "events/events.h"
#include "shell/console.h"
#include "shell/control.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "start/startup.h"
#include "support/prompts.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

std::set<std::string> CueFiles() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(RIGWAIN_GAME_DIR)) {
    if (entry.path().extension() == ".wav") names.insert(entry.path().stem().string());
  }
  return names;
}

// How a driver plays. The sleepy one crawls at 20 MPH, stops at every truck stop and, at the
// first of each trip, rests as long as the game will let him, then never again.
enum class Style { kAnything, kCareful, kReckless, kSleepy };

// What the games came to, counted.
struct Tally {
  int trips = 0;  // trips begun (trip setups that loaded the truck)
  int settled = 0;
  int accidents = 0;
  int jailed = 0;
  int bankrupt = 0;
  int quit = 0;
  std::map<int, int> tripsByRoute;
  int northernPastTheStations = 0;  // trips on the northern road past its third weigh station
  int northernAllClosed = 0;        // ... that found all three closed
  int hours = 0;
  int16_t highestClock = 0;  // the most hours any trip's clock showed
};

// The driver: it looks at the console where the cursor stands and types an answer.
class BotHost : public ScriptedHost {
 public:
  BotHost(Style style, uint32_t seed) : style_(style), choice_(seed) {}

  Tally tally;
  std::vector<std::string> problems;
  bool wantsToStop = false;    // say no to the next another-trip or start-over question
  bool endedByAnswer = false;  // the program ended because the driver said no
  std::set<const void*> speedQuestionDepths;
  std::set<std::string> cueFiles = CueFiles();

  std::string ReadKey() override {
    Check();
    if (pending_.empty()) Decide();
    std::string key = pending_.front();
    pending_.erase(pending_.begin());
    return key;
  }

  void Wait(double seconds) override {
    Check();
    if (Row(10) == " Weighing station open -- trucks must stop.") stationOpen_ = true;
    ScriptedHost::Wait(seconds);
  }

  void RunCommand(const std::string& line) override {
    const auto end = line.rfind(".wav > /dev/null");
    const auto start = line.rfind(' ', end);
    const std::string cue = end == std::string::npos || start == std::string::npos
                                ? line
                                : line.substr(start + 1, end - start - 1);
    if (!cueFiles.count(cue)) Problem("a cue with no file: " + line);
    // The truck is loaded at the terminal with the odometer at 0; at the warehouse it is not.
    if (cue == "load" && state.odometer == 0) StartTrip();
    // The commands are not kept: a soak run plays hundreds of thousands of them.
  }

  // The end of a trip that never reached its question: the screen says why.
  void CountSilentEnding() {
    const std::string screen = ScreenDump();
    if (screen.find("Your I.C.C. driver's license is revoked !") != std::string::npos) {
      ++tally.jailed;
    } else if (screen.find("     You are bankrupt !!!") != std::string::npos) {
      ++tally.bankrupt;
    } else {
      ++tally.quit;
    }
  }

  // True when a trip was under way: a question asked again (after a wrong key) ends nothing.
  bool EndTrip() {
    if (!onTrip_) return false;
    onTrip_ = false;
    ++tally.tripsByRoute[state.route];
    if (state.route == 1 && passedStations_) {
      ++tally.northernPastTheStations;
      if (!stationOpen_) ++tally.northernAllClosed;
    }
    stationOpen_ = false;
    passedStations_ = false;
    return true;
  }

 private:
  void Problem(const std::string& what) {
    if (problems.size() < 5) problems.push_back(what + "\n" + ScreenDump());
  }

  void StartTrip() {
    if (onTrip_) Problem("a trip began before the last one ended");
    onTrip_ = true;
    rested_ = false;
    ++tally.trips;
    lastHours_ = 0;
  }

  // What must hold at every key and every pause.
  void Check() {
    if (onTrip_ && state.elapsedHours < lastHours_) Problem("the clock went back");
    if (onTrip_) lastHours_ = state.elapsedHours;
    tally.highestClock = std::max(tally.highestClock, state.elapsedHours);
    if (state.elapsedHours < 0 || state.odometer < 0 || state.hoursAwake < 0 ||
        state.sleepTotal < 0 || state.speed < 0 || state.orangeDamage < 0 ||
        state.ticketCount < 0 || state.ticketCount > 4 || state.hoursSinceStop < 0) {
      Problem("a whole-number member wrapped");
    }
    if (state.nextLeg < 0 || state.nextLeg >= kLegs) Problem("no such waypoint");
    if (CursorRow() < 1 || CursorRow() > 25 || CursorCol() < 1 || CursorCol() > 80) {
      Problem("the cursor left the screen");
    }
    if (state.route == 1 && state.odometer >= 1750) passedStations_ = true;
  }

  std::string BeforeCursor() const { return RowText(CursorRow()).substr(0, CursorCol() - 1); }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(choice_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(choice_); }

  void Press(const std::string& key) { pending_.push_back(key); }
  void TypeLine(const std::string& text) {
    for (char c : text) pending_.push_back(std::string(1, c));
    pending_.push_back("\r");
  }
  // Sometimes a wrong key first, or the quit prompt opened and declined: the question must
  // come back. A question that is not written again leaves the cursor behind the declined
  // prompt, so the driver remembers what it meant to answer.
  void Answer(char key) {
    meant_ = key;
    if (style_ == Style::kAnything && Chance(0.05)) {
      Press(Chance(0.5) ? "x" : "\x1b");
      return;
    }
    Press(std::string(1, key));
  }
  void AtQuitPrompt() {
    if (declined_) {
      declined_ = false;
      Press(std::string(1, meant_));
    } else if (Chance(0.3)) {
      Press("x");  // not an answer: the prompt again
    } else {
      declined_ = true;
      Press("n");
    }
  }
  char OneOf(const std::string& keys) { return keys[Pick(0, static_cast<int>(keys.size()) - 1)]; }

  void Decide() {
    const std::string asked = BeforeCursor();
    const std::optional<Prompt> prompt = PromptOn(asked, RowText(CursorRow()));
    if (prompt == Prompt::kQuit) {
      AtQuitPrompt();
      return;
    }
    declined_ = false;
    if (prompt == Prompt::kEntryAgain && restTry_ > 0) {
      // A rest refused: a little less.
      restTry_ -= 97;
      TypeLine(std::to_string(restTry_));
      return;
    }
    restTry_ = 0;
    if (!prompt) {
      Problem("a question the driver does not know");
      throw ProgramEnd{99};
    }
    Reply(*prompt);
  }

  void Reply(Prompt prompt) {
    const bool anything = style_ == Style::kAnything;
    switch (prompt) {
      case Prompt::kQuit:
        break;
      case Prompt::kInstructions:
        return Answer('n');
      case Prompt::kCargo:
        return Answer(OneOf("123"));
      case Prompt::kPounds:
        return TypeLine(std::to_string(anything ? Pick(20000, 60000) : 40000));
      case Prompt::kReplacements:
        return Answer(anything ? OneOf("yn") : 'n');
      case Prompt::kTireType:
        return TypeLine(Chance(0.5) ? "n" : "r");
      case Prompt::kTireCount:
        return TypeLine(std::to_string(Pick(0, 3)));
      case Prompt::kRoute:
        return Answer(OneOf("nms"));
      case Prompt::kSpeed:
        ++tally.hours;
        speedQuestionDepths.insert(__builtin_frame_address(0));
        return TypeLine(Speed());
      case Prompt::kStop:
        return Answer(style_ == Style::kReckless ? 'n' : anything ? OneOf("yn") : 'y');
      case Prompt::kGallons:
        return TypeLine(std::to_string(anything ? Pick(-5, 260)
                                                : std::max(0, 190 - static_cast<int>(state.fuel))));
      case Prompt::kBuyTire:
        return Answer(anything ? OneOf("yn") : 'y');
      case Prompt::kTireKind:
        return Answer(anything ? OneOf("nrx") : 'n');
      case Prompt::kSleep:
        return Answer(SleepAnswer());
      case Prompt::kRestHours:
        if (style_ == Style::kSleepy) {
          rested_ = true;
          restTry_ = 32767;
          return TypeLine(std::to_string(restTry_));
        }
        return TypeLine(anything ? std::to_string(Pick(0, 24)) + (Chance(0.2) ? ".5" : "") : "8");
      case Prompt::kBuyMore:
        return Answer(anything ? OneOf("yn") : 'n');
      case Prompt::kStartOver:
        if (EndTrip()) ++tally.accidents;
        endedByAnswer = wantsToStop;
        return Answer(wantsToStop ? 'n' : 'y');
      case Prompt::kAnotherTrip:
        if (EndTrip()) ++tally.settled;
        endedByAnswer = wantsToStop;
        return Answer(wantsToStop ? 'n' : 'y');
      case Prompt::kEntryAgain:
        return TypeLine("55");  // a refused line asked again at column 1: answer plainly
    }
  }

  char SleepAnswer() {
    const bool night = state.elapsedHours % 24 >= 12 && state.elapsedHours % 24 <= 21;
    switch (style_) {
      case Style::kAnything:
        return OneOf("yn");
      case Style::kCareful:
        return night || state.hoursAwake > 12 ? 'y' : 'n';
      case Style::kSleepy:
        return rested_ ? 'n' : 'y';
      case Style::kReckless:
        break;
    }
    return 'n';
  }

  std::string Speed() {
    switch (style_) {
      case Style::kCareful:
        return std::to_string(std::min<int>(55, state.speedLimit));
      case Style::kReckless:
        return "90";
      case Style::kSleepy:
        return "20";
      case Style::kAnything:
        break;
    }
    if (Chance(0.02)) return OneOf("0x") == 'x' ? "fast" : "0";
    // Mostly near the limit, now and then anything at all.
    return std::to_string(Chance(0.85) ? Pick(45, 62) : Pick(20, 95));
  }

  Style style_;
  std::mt19937 choice_;
  std::vector<std::string> pending_;
  bool onTrip_ = false;
  int16_t lastHours_ = 0;
  char meant_ = 'n';
  bool declined_ = false;
  bool rested_ = false;
  int restTry_ = 0;
  bool stationOpen_ = false;
  bool passedStations_ = false;
};

// Play games until `trips` trips have been begun; every program end starts a new program.
Tally PlayTrips(Style style, int trips, uint32_t seed, std::vector<std::string>& problems,
                std::set<const void*>& depths) {
  BotHost host(style, seed);
  host.files["rigwain.cfg"] = "player\r\n";  // a player chosen before: no dialog
  host.keepScreens = false;
  XorshiftRandom random;
  UseHost(host);
  UseRandom(random);
  double programs = 0;
  while (host.tally.trips < trips && host.problems.empty()) {
    host.wantsToStop = host.tally.trips + 1 >= trips;
    host.endedByAnswer = false;
    // Start-up seeds the generator from the clock: every program starts at another time.
    programs += 1;
    host.clock = std::fmod(seed * 7919.0 + programs * 4507.3, 86400.0);
    if (RunGame() == 99) break;
    // A program that ended without the driver's no: the licence, bankruptcy, or a quit.
    if (!host.endedByAnswer && host.EndTrip()) host.CountSilentEnding();
  }
  problems.insert(problems.end(), host.problems.begin(), host.problems.end());
  depths.insert(host.speedQuestionDepths.begin(), host.speedQuestionDepths.end());
  return host.tally;
}

class WholeGameTest : public GameTest {};

TEST_F(WholeGameTest, AnyLegalDriverEndsEveryTripAndNothingWrapsOrGrows) {
  std::vector<std::string> problems;
  std::set<const void*> depths;
  const Tally tally = PlayTrips(Style::kAnything, 3000, 1, problems, depths);
  ASSERT_TRUE(problems.empty()) << problems.front();
  EXPECT_GE(tally.trips, 3000) << tally.settled << " settled, " << tally.accidents << " accidents, "
                               << tally.jailed << " jailed, " << tally.bankrupt << " bankrupt";
  // Every trip begun ended in one of the game's endings.
  EXPECT_EQ(tally.settled + tally.accidents + tally.jailed + tally.bankrupt + tally.quit,
            tally.trips);
  EXPECT_EQ(tally.quit, 0);
  for (int route = 0; route < 3; ++route)
    EXPECT_GT(tally.tripsByRoute.count(route) ? tally.tripsByRoute.at(route) : 0, 500) << route;
  EXPECT_GT(tally.settled, 0);
  EXPECT_GT(tally.accidents, 0);
  EXPECT_GT(tally.jailed, 0);
  EXPECT_GT(tally.bankrupt, 0);
  // The loop is a loop: every hour's speed question is asked from the same stack depth.
  EXPECT_EQ(depths.size(), 1u);
}

TEST_F(WholeGameTest, SevenInTenCarefulDriversArriveAndAtMostOneRecklessInAHundred) {
  std::vector<std::string> problems;
  std::set<const void*> depths;
  const Tally careful = PlayTrips(Style::kCareful, 600, 2, problems, depths);
  ASSERT_TRUE(problems.empty()) << problems.front();
  // Only the weather and a tired hour can still put a careful driver in the ditch.
  EXPECT_GT(careful.settled, careful.trips * 7 / 10) << careful.accidents << " accidents";
  EXPECT_EQ(careful.jailed, 0);
  const Tally reckless = PlayTrips(Style::kReckless, 600, 3, problems, depths);
  ASSERT_TRUE(problems.empty()) << problems.front();
  EXPECT_LE(reckless.settled, reckless.trips / 100);
  EXPECT_EQ(reckless.accidents + reckless.jailed + reckless.bankrupt, reckless.trips);
}

// The hours after a rest are typed at no question, so the longest rest must leave the clock room
// for the slowest rest of a trip.
TEST_F(WholeGameTest, ADriverWhoRestsAsLongAsTheGameAllowsThenCrawlsOnNeverWrapsTheClock) {
  std::vector<std::string> problems;
  std::set<const void*> depths;
  const Tally sleepy = PlayTrips(Style::kSleepy, 100, 5, problems, depths);
  ASSERT_TRUE(problems.empty()) << problems.front();
  // Years on the road ruin him at the warehouse, but he gets there.
  EXPECT_EQ(sleepy.settled + sleepy.accidents + sleepy.jailed + sleepy.bankrupt, sleepy.trips);
  EXPECT_GT(sleepy.bankrupt, 0);
  // The rests came within a stop or two of the most the game allows.
  EXPECT_GT(sleepy.highestClock, 32767 - kHoursKeptForTheRoad);
}

TEST_F(WholeGameTest, TheNorthernRoadsThreeWeighStationsAreAllClosedAboutOneTripInEight) {
  std::vector<std::string> problems;
  std::set<const void*> depths;
  const Tally tally = PlayTrips(Style::kCareful, 2400, 4, problems, depths);
  ASSERT_TRUE(problems.empty()) << problems.front();
  ASSERT_GT(tally.northernPastTheStations, 500);
  // Closed with chances 0.4, 0.5 and 0.6: all three 0.12 of the time; four standard errors.
  const double share = static_cast<double>(tally.northernAllClosed) / tally.northernPastTheStations;
  const double error = std::sqrt(0.12 * 0.88 / tally.northernPastTheStations);
  EXPECT_NEAR(share, 0.12, 4 * error)
      << tally.northernAllClosed << " of " << tally.northernPastTheStations;
}

}  // namespace
}  // namespace rw::testing
