// Whole trips in a real terminal: a small driver reads the screen as the player sees it and
// answers whatever the game asks, from the title to the settlement and on into the next trip.
// RIGWAIN_SHOW_SETTLEMENT=1 prints each settlement screen.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"

namespace rw::e2e {
namespace {

const char kInstructions[] = "Would you like to read the instructions ( Y or N )";
const char kAnotherTrip[] = " Do you want to make another trip ( Y or N ) ? ";
const char kStartOver[] = " Do you want to start over ( Y or N ) ?";

// What the terminal shows at one moment: its rows and where the cursor is (1-based).
struct Look {
  std::vector<std::string> rows;
  int row = 0;
  int col = 0;
  bool operator==(const Look&) const = default;

  std::string Row(int r) const {
    return r >= 1 && r <= static_cast<int>(rows.size()) ? rows[r - 1] : std::string();
  }
  // The cursor's row up to the cursor: the question being asked, or the entry's prompt.
  std::string BeforeCursor() const {
    const std::string line = Row(row);
    size_t at = 0;
    for (int c = 1; c < col && at < line.size(); ++c) {
      ++at;
      while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xc0) == 0x80) ++at;
    }
    std::string text = line.substr(0, at);
    // tmux drops trailing blanks; the cursor says how many there were.
    int shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) ++shown;
    }
    if (shown < col - 1) text.append(static_cast<size_t>(col - 1 - shown), ' ');
    return text;
  }
  std::string Screen() const {
    std::string all;
    for (size_t i = 0; i < rows.size(); ++i) all += std::to_string(i + 1) + "|" + rows[i] + "\n";
    return all + "cursor at row " + std::to_string(row) + ", column " + std::to_string(col) + "\n";
  }
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// How the driver plays a trip.
struct Plan {
  char cargo = '3';  // the mail is never late and never spoils
  char route = 'm';
  int speed = 55;
  bool stops = true;   // stops for fuel or sleep, not at every offer
  bool sleeps = true;  // sleeps at a stop when due
  char startOver = 'y';
};

// What happened on the way, as the driver saw it.
struct Log {
  int hours = 0;
  int settlements = 0;
  int accidents = 0;
  int titles = 0;
  int titlesAfterSettlement = 0;  // start-up shown again for the next trip
  std::vector<std::string> settlementScreen;
  std::vector<std::string> titleScreen;  // the last time the instructions were offered
};

class Driver {
 public:
  Driver(TmuxSession& tmux, Plan plan) : tmux_(tmux), plan_(plan) {}

  // Answer questions until `done` says so; false (with the screen in `failure`) when the game
  // asks something the driver does not know, or stops answering.
  bool Drive(const std::function<bool(const Log&)>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done(log_)) return true;
      Look look;
      if (!Settled(look)) continue;
      if (look == answered_) {
        // The game has not taken the answer yet, or is busy behind an unchanged screen.
        if (++unchanged_ > 100) return Fail("the game stopped answering", look);
        continue;
      }
      unchanged_ = 0;
      if (!Answer(look)) return false;
      answered_ = look;
    }
    return Fail("out of time", Take());
  }

  const Log& log() const { return log_; }
  const std::string& failure() const { return failure_; }

 private:
  Look Take() {
    Look look;
    look.rows = tmux_.Rows();
    std::istringstream where(tmux_.Display("#{cursor_y} #{cursor_x}"));
    where >> look.row >> look.col;
    ++look.row;
    ++look.col;
    return look;
  }

  // A screen that holds still for a moment: the game is waiting for a key.
  bool Settled(Look& look) {
    look = Take();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return Take() == look;
  }

  bool Fail(const std::string& why, const Look& look) {
    failure_ = why + ":\n" + look.Screen();
    return false;
  }

  void Key(char key) { tmux_.Type(std::string(1, key)); }
  void Line(const std::string& text) {
    if (!text.empty()) tmux_.Type(text);
    tmux_.SendKeys({"Enter"});
  }

  // The fuel gauge on row 2, when the dashboard is up.
  int GaugedFuel(const Look& look) {
    const std::string row = look.Row(2);
    const std::string label = " Approximate fuel:";
    if (!StartsWith(row, label)) return 100;
    return std::atoi(row.c_str() + label.size());
  }

  bool Answer(const Look& look) {
    const std::string asked = look.BeforeCursor();
    const std::string row = look.Row(look.row);
    if (EndsWith(asked, kInstructions)) {
      ++log_.titles;
      if (log_.settlements > 0) ++log_.titlesAfterSettlement;
      log_.titleScreen = look.rows;
      sinceSleep_ = 0;
      Key('n');
    } else if (EndsWith(asked, "Which type of cargo do you want ( 1, 2 or 3 )")) {
      Key(plan_.cargo);
    } else if (EndsWith(asked, "? ") && StartsWith(row, " How many pounds will you carry")) {
      // Light enough that no scale fines the truck, even with a full tank.
      Line("38000");
    } else if (EndsWith(asked, "Do you want replacements ( Y or N )?")) {
      Key('n');
    } else if (EndsWith(asked, "Which route do you choose ( N, M or S )")) {
      Key(plan_.route);
    } else if (EndsWith(asked, "? ") && StartsWith(row, " How fast do you wish to go")) {
      ++log_.hours;
      ++sinceSleep_;
      Line(std::to_string(plan_.speed));
    } else if (EndsWith(asked, "Do you want to stop ( Y or N ) ? ")) {
      // A stop costs an hour: only for a tank under half full or a driver due for sleep.
      const bool due = GaugedFuel(look) < 110 || (plan_.sleeps && sinceSleep_ >= 13);
      Key(plan_.stops && due ? 'y' : 'n');
    } else if (EndsWith(asked, "? ") && StartsWith(row, "     How many gallons do you want")) {
      const int gallons = 195 - fuelAtStop_;
      Line(std::to_string(gallons > 0 ? gallons : 0));
    } else if (EndsWith(asked, "Do you want to buy a tire ( Y or N )?")) {
      Key('y');
    } else if (EndsWith(asked, "( N or R )")) {
      Key('n');
    } else if (EndsWith(asked, "Do you want to get some sleep ( Y or N ) ? ")) {
      Key(plan_.sleeps && sinceSleep_ >= 13 ? 'y' : 'n');
    } else if (EndsWith(asked, "? ") && StartsWith(row, "     How many hours of rest")) {
      sinceSleep_ = 0;
      Line("8");
    } else if (EndsWith(asked, "Do you want to buy more ( Y or N ) ? ")) {
      Key('n');
    } else if (EndsWith(asked, kStartOver)) {
      ++log_.accidents;
      Key(plan_.startOver);
    } else if (EndsWith(asked, kAnotherTrip)) {
      ++log_.settlements;
      log_.settlementScreen = look.rows;
      Key('y');
    } else {
      return Fail("a question the driver does not know", look);
    }
    // The gauge is read at the offer, before the stop's own lines cover the dashboard.
    if (EndsWith(asked, "Do you want to stop ( Y or N ) ? ")) fuelAtStop_ = GaugedFuel(look);
    return true;
  }

  TmuxSession& tmux_;
  Plan plan_;
  Log log_;
  Look answered_;
  int unchanged_ = 0;
  int sinceSleep_ = 0;
  int fuelAtStop_ = 100;
  std::string failure_;
};

// A folder with the game and a player that plays nothing, so the trip runs at the /D1 pace.
struct Game {
  GameFolder folder{RIGWAIN_BINARY};
  Game() { folder.WriteFile("rigwain.cfg", "true\r\n"); }
  std::string Dir() const { return folder.Path().string(); }
};

std::string Joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

class WholeTrip : public ::testing::TestWithParam<char> {};

// A careful driver at 55 who stops, buys fuel and sleeps reaches New York with a profit. A
// blizzard or a tired hour can still put even a careful driver in the ditch, on the northern road
// about one trip in five: then the driver starts over and tries again, up to ten times, so bad
// luck alone fails the test less than once in ten million runs. A first trip that ends at a
// loss is bankruptcy and ends the game; so rare a bad trip is given a new game, twice at most.
TEST_P(WholeTrip, FromTheTitleToTheSettlementAndOnIntoTheNextTrip) {
  RIGWAIN_REQUIRE_TMUX();
  Plan plan;
  plan.route = GetParam();
  Log log;
  for (int game = 1; game <= 3; ++game) {
    Game folder;
    TmuxSession tmux("LC_ALL=C.UTF-8 ./rigwain /D1", folder.Dir());
    Driver driver(tmux, plan);
    const bool arrived = driver.Drive(
        [](const Log& log) {
          // The next trip's title after the settlement, or a few tries undone by accidents.
          return log.titlesAfterSettlement == 1 || log.accidents >= 10;
        },
        280);
    log = driver.log();
    if (arrived) break;
    ASSERT_NE(driver.failure().find("     You are bankrupt !!!"), std::string::npos)
        << driver.failure();
  }
  ASSERT_EQ(log.settlements, 1) << log.accidents << " accidents in a row at 55, or three bad trips";
  ASSERT_EQ(log.titlesAfterSettlement, 1);
  const std::string settlement = Joined(log.settlementScreen);
  // RIGWAIN_SHOW_SETTLEMENT=1 prints the settlement screen the driver saw.
  if (std::getenv("RIGWAIN_SHOW_SETTLEMENT")) std::cout << settlement;
  EXPECT_NE(settlement.find(" You completed the trip in"), std::string::npos) << settlement;
  EXPECT_NE(settlement.find(" Postmaster pays 4.75 cents per pound on delivery."),
            std::string::npos)
      << settlement;
  EXPECT_NE(settlement.find("Your net profit this trip was $"), std::string::npos) << settlement;
  EXPECT_NE(settlement.find("     Trip expenses totaled $"), std::string::npos) << settlement;
  EXPECT_GT(log.hours, 30);
}

INSTANTIATE_TEST_SUITE_P(Routes, WholeTrip, ::testing::Values('n', 'm', 's'),
                         [](const ::testing::TestParamInfo<char>& info) {
                           return std::string(info.param == 'n'   ? "Northern"
                                              : info.param == 'm' ? "Middle"
                                                                  : "Southern");
                         });

// A driver who never sleeps grows exhausted at 51 on the northern road (just under the speed
// the police watch there, and too slow for any radar) and, in the northern weather, sooner or
// later wrecks the rig; y starts over at the title. The driver still buys fuel, so a trip that
// does arrive pays its way and the next one begins.
TEST(WholeTripEnding, AnAccidentsStartOverAnsweredYesGoesBackToTheTitle) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  TmuxSession tmux("LC_ALL=C.UTF-8 ./rigwain /D1", game.Dir());
  Plan plan;
  plan.route = 'n';
  plan.speed = 51;
  plan.sleeps = false;
  Driver driver(tmux, plan);
  int titlesAtAccident = 0;
  const bool done = driver.Drive(
      [&](const Log& log) {
        if (log.accidents == 1 && titlesAtAccident == 0) titlesAtAccident = log.titles;
        return (log.accidents == 1 && log.titles > titlesAtAccident) || log.settlements >= 4;
      },
      280);
  ASSERT_TRUE(done) << driver.failure();
  ASSERT_EQ(driver.log().accidents, 1) << "four trips without an accident when exhausted";
  // Start-up ran again from its first step: the framed title and the instructions question.
  const std::string title = Joined(driver.log().titleScreen);
  EXPECT_NE(title.find("╔═══"), std::string::npos) << title;
  EXPECT_NE(title.find(kInstructions), std::string::npos) << title;
}

}  // namespace
}  // namespace rw::e2e
