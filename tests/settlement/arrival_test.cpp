// The scene in New York: the warehouse hours, the account of the trip, the verdicts, and the
// choice between another trip and the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settlement/settlement.h"
#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

using Cues = std::vector<std::string>;
using Lines = std::vector<std::string>;

constexpr float kRoadDraw = 0.0f;  // the hour's road sound: "rng"
const Cues kFarewellCues = {"bap", "horn", "ttl"};
const Cues kArrivalCues = {"rng", "stp", "horn", "horn", "horn2", "horn", "load"};

const std::string kClosed = " The warehouse is closed for the night.  Come back tomorrow.";
const std::string kQuestion = " Do you want to make another trip ( Y or N ) ? ";
const std::string kDishes = "     You'd make more money washing dishes !";
const std::string kGoodWork = "     GOOD   WORK  !!";
const std::string kLate = "     You're late!!  Subtract ten percent penalty.";

const std::string kOrangeRate = " Collect six-and-a-half cents per pound for good oranges.";
const std::string kFreightRate = " Collect five cents a pound for freight.";
const std::string kMailRate = " Postmaster pays 4.75 cents per pound on delivery.";
const std::string kSpoiled = " Your oranges have spoiled.  Haul them to the dump!";

// The lines of the pay for the load, a part at a time.
Lines FreightPaid(const std::string& total) {
  return {kFreightRate, "     Total for load = $" + total};
}
Lines OrangesPaid(const std::string& total) {
  return {kOrangeRate, "     Total for the load: $" + total};
}
Lines LessDamage(const std::string& percent, const std::string& net) {
  return {"     Part of the load is damaged.  Subtract " + percent + "%.",
          "     Net payment is $" + net + "."};
}

class ArrivalTest : public SceneTest {
 protected:
  // A trip that has just reached New York: the first one unless the test says otherwise.
  void Arrive(int16_t cargoType, float weight, int16_t elapsedHours, float expenses = 190) {
    state.cargoType = cargoType;
    state.cargoWeight = weight;
    state.elapsedHours = elapsedHours;
    state.tripExpenses = expenses;
    state.tripsMade = 1;
  }

  // Mail, 40,000 pounds, in on Thursday at 5 PM: it pays 1,900 and the truck 340, so the
  // expenses set the net profit.
  void ArriveWithMailFor(float netProfit, float tripsMade, float totalBefore) {
    Arrive(kMail, 40000, 81, 1900.0f - 340.0f - netProfit);
    state.tripsMade = tripsMade;
    state.totalProfit = totalBefore;
  }

  Ending Settle(bool* clearProfitAndTickets = nullptr) {
    return Run([] { ArriveInNewYork(); }, clearProfitAndTickets);
  }

  // The rows from `first` on must read `lines`, then the row after them is empty.
  static void ExpectRows(int first, const Lines& lines, const std::string& label) {
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(Row(first + static_cast<int>(i)), lines[i]) << label << ", row " << first + i;
    }
    EXPECT_EQ(Row(first + static_cast<int>(lines.size())), "") << label;
  }

  // The whole screen reads `expected` (indexed from row 1), every row after it empty.
  static void ExpectScreen(const Screenful& expected) {
    const Screenful screen = Snap();
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(screen[row], row < static_cast<int>(expected.size()) ? expected[row] : "") << row;
    }
  }
};

TEST_F(ArrivalTest, TheWarehouseClosesFromSixPmToFiveAmAndTheTripIsChargedByTheStartedDay) {
  // What the warehouse's hours show: the pauses of the welcome and the clock line (a closed
  // night adds the notice's and the next clock line's), row 5 as the load cue plays, and the
  // row the account starts on, under the clock line written last.
  struct Warehouse {
    std::vector<double> waits;
    std::string notice;
    int accountRow;
  };
  const Warehouse open = {{1.5, 1.2}, "", 6};
  const Warehouse closed = {{1.5, 1.2, 2.0, 1.2}, kClosed, 3};
  // The freight's pay, and the late line on row 6 of the account.
  struct Freight {
    std::string lateLine;
    float pay;
  };
  const Freight onTime = {"", 2000};
  const Freight late = {kLate, 1800};
  struct Case {
    int16_t arrival;
    Warehouse warehouse;
    int16_t delivery;
    std::string clock;  // row 1 when the account is written
    std::string tripTime;
    std::string paymentText;
    float payment;
    Freight freight;
  } cases[] = {
      {81, open, 81, ClockRow("Thursday", " 5 P M"), "3 days & 9 hours.", "$  340", 340, onTime},
      {82, closed, 96, ClockRow("Friday", " 8 A M"), "4 days.", "$  425", 425, late},
      {93, closed, 96, ClockRow("Friday", " 8 A M"), "4 days.", "$  425", 425, late},
      {94, open, 94, ClockRow("Friday", " 6 A M"), "3 days & 22 hours.", "$  340", 340, onTime},
      {95, open, 95, ClockRow("Friday", " 7 A M"), "3 days & 23 hours.", "$  340", 340, late},
      {72, open, 72, ClockRow("Thursday", " 8 A M"), "3 days.", "$  340", 340, onTime},
      {73, open, 73, ClockRow("Thursday", " 9 A M"), "3 days.", "$  340", 340, onTime},
      {74, open, 74, ClockRow("Thursday", " 10 A M"), "3 days & 2 hours.", "$  340", 340, onTime},
      {9, open, 9, ClockRow("Monday", " 5 P M"), "0 days & 9 hours.", "$   85", 85, onTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("arrival at " + std::to_string(c.arrival));
    Fresh();
    Arrive(kFreight, 40000, c.arrival);
    Draws({kRoadDraw});
    host.Type("y");
    ASSERT_EQ(Settle(), Ending::kRestart);
    ExpectDrawsUsedUp();
    EXPECT_EQ(state.elapsedHours, c.delivery);
    EXPECT_EQ(Row(1), c.clock);
    ExpectWaits(host, c.warehouse.waits);
    EXPECT_EQ(host.AtCue("load")[5], c.warehouse.notice);

    const int first = c.warehouse.accountRow;
    EXPECT_EQ(Row(first), " You completed the trip in " + c.tripTime);
    EXPECT_EQ(Row(first + 1), "     Trip expenses totaled $  190.00");
    EXPECT_TRUE(
        Row(first + 2).starts_with("     Truck payment, insurance and taxes cost " + c.paymentText))
        << Row(first + 2);
    EXPECT_EQ(Row(first + 6), c.freight.lateLine);

    EXPECT_EQ(state.tripExpenses, 190.0f + c.payment);
    EXPECT_EQ(state.tripProfit, c.freight.pay - 190.0f - c.payment);
  }
}

TEST_F(ArrivalTest, ThePayForTheLoadByCargoWithItsDeductions) {
  const Lines good = OrangesPaid("2,600.00");  // 40,000 pounds of good oranges
  struct Case {
    std::string label;
    int16_t cargoType;
    int16_t damage;
    int16_t arrival;  // all delivered at once
    std::vector<float> cargoDraws;
    std::vector<Lines> lines;
    float pay;
    int16_t damageAfter;
  } cases[] = {
      {"freight on time", kFreight, 0, 81, {}, {FreightPaid("2,000.00")}, 2000, 0},
      {"freight late", kFreight, 0, 95, {}, {FreightPaid("2,000.00"), {kLate}}, 1800, 0},
      {"mail", kMail, 0, 81, {}, {{kMailRate}}, 1900, 0},
      {"good oranges", kOranges, 0, 81, {0.9f}, {good}, 2600, 0},
      {"damage 2", kOranges, 2, 81, {0.9f}, {good, LessDamage("10", "2,340.00")}, 2340, 2},
      {"damage 6", kOranges, 6, 81, {0.9f}, {good, LessDamage("30", "1,820.00")}, 1820, 6},
      {"damage 7", kOranges, 7, 81, {0.9f}, {{kSpoiled}}, -50, 7},
      {"four days rot no more", kOranges, 0, 96, {0.9f}, {good}, 2600, 0},
      {"5 days, k 2", kOranges, 0, 120, {0.7f}, {good, LessDamage("10", "2,340.00")}, 2340, 2},
      {"6 days, k 0", kOranges, 1, 144, {0.3f}, {good, LessDamage(" 5", "2,470.00")}, 2470, 1},
      {"6 days, k 1: spoiled", kOranges, 5, 144, {0.4f}, {{kSpoiled}}, -50, 7},
  };
  for (const Case& c : cases) {
    Fresh();
    Arrive(c.cargoType, 40000, c.arrival);
    state.orangeDamage = c.damage;
    state.totalProfit = 5000;  // no bankruptcy: every pay reaches the question
    std::vector<float> draws = {kRoadDraw};
    draws.insert(draws.end(), c.cargoDraws.begin(), c.cargoDraws.end());
    random.draws.assign(draws.begin(), draws.end());
    host.Type("y");
    ASSERT_EQ(Settle(), Ending::kRestart) << c.label;
    ExpectDrawsUsedUp();
    ExpectRows(10, Joined(c.lines), c.label);
    EXPECT_EQ(state.orangeDamage, c.damageAfter) << c.label;
    EXPECT_FLOAT_EQ(state.tripProfit + state.tripExpenses, c.pay) << c.label;
  }
}

// Single-precision money: the net payment is the single 1,148.37451, shown to seven digits as
// 1,148.375 and so 1,148.38; worked in double (or as 70 percent of the total) it would show
// 1,148.37.
TEST_F(ArrivalTest, TheNetPaymentIsWorkedInSinglePrecision) {
  Arrive(kOranges, 25239, 81);
  state.orangeDamage = 6;
  state.totalProfit = 5000;
  Draws({kRoadDraw, 0.9f});
  host.Type("y");
  ASSERT_EQ(Settle(), Ending::kRestart);
  ExpectDrawsUsedUp();
  ExpectRows(10, Joined({OrangesPaid("1,640.54"), LessDamage("30", "1,148.38")}), "25,239 pounds");
  EXPECT_EQ(state.orangeDamage, 6);
  EXPECT_FLOAT_EQ(state.tripProfit + state.tripExpenses, 1148.37451f);
}

TEST_F(ArrivalTest, TheVerdictsOnTheProfitAndTheAverage) {
  const std::string profit = "Your net profit this trip was $";
  const std::string average = "     Your average profit has been $";
  struct Case {
    float net;
    float tripsMade;
    float totalBefore;
    Lines lines;
  } cases[] = {
      {100, 1, 0, {profit + "  100.00", kDishes}},
      {100.01f, 1, 0, {profit + "  100.01", kGoodWork, kDishes}},
      {0, 1, 0, {profit + "    0.00", kDishes}},
      {249.99f, 1, 0, {profit + "  249.99", kGoodWork, kDishes}},
      {250, 1, 0, {profit + "  250.00", kGoodWork}},
      {199, 2, 2000, {profit + "  199.00", kGoodWork, average + "1,099.50", kDishes}},
      {300, 2, 100, {profit + "  300.00", kGoodWork, average + "  200.00", kDishes}},
      {300, 2, 200, {profit + "  300.00", kGoodWork, average + "  250.00"}},
      {-300, 2, 1000, {"Bad trip. . . You lost $  300.00", average + "  350.00", kDishes}},
      // A loss that brings the summed profit down to nothing is not yet bankruptcy.
      {-300, 2, 300, {"Bad trip. . . You lost $  300.00", average + "    0.00", kDishes}},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.net) + " on trip " + std::to_string(c.tripsMade) +
                              " after " + std::to_string(c.totalBefore);
    Fresh();
    ArriveWithMailFor(c.net, c.tripsMade, c.totalBefore);
    Draws({kRoadDraw});
    host.Type("y");
    ASSERT_EQ(Settle(), Ending::kRestart) << label;
    ExpectDrawsUsedUp();
    Lines lines = c.lines;
    lines.insert(lines.end(), {"", "", kQuestion + "y"});
    ExpectRows(12, lines, label);
    EXPECT_FLOAT_EQ(state.tripProfit, c.net) << label;
    EXPECT_FLOAT_EQ(state.totalProfit, c.totalBefore + c.net) << label;
  }
}

TEST_F(ArrivalTest, ALossThatLeavesTheSummedProfitBelowNothingRepossessesTheRig) {
  struct Case {
    std::string label;
    float tripsMade;
    float totalBefore;
    float loss;
    std::string lossLine;
  } cases[] = {
      // Dumped oranges: 50 for the dump plus 190 and 340 of expenses.
      {"the first trip, oranges dumped", 1, 0, 580, "Bad trip. . . You lost $  580.00"},
      {"the third trip", 3, 299.99f, 580, "Bad trip. . . You lost $  580.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Arrive(kOranges, 40000, 81);
    state.orangeDamage = 7;
    state.tripsMade = c.tripsMade;
    state.totalProfit = c.totalBefore;
    Draws({kRoadDraw, 0.5f, 0.05f, 0.2f});
    ASSERT_EQ(Settle(), Ending::kProgramEnd) << c.label;
    ExpectDrawsUsedUp();
    ExpectRows(11,
               {"", c.lossLine, "     You are bankrupt !!!", "", " Your rig has been repossessed."},
               c.label);
    for (int row = 12; row <= 25; ++row) {
      EXPECT_EQ(Row(row).find("another trip"), std::string::npos) << c.label << ", row " << row;
    }
    // After the welcome and the clock line, the repossession line waits 4 seconds for its turn,
    // then stands 5 before the farewell.
    ASSERT_NO_FATAL_FAILURE(ExpectWaits(host, {1.5, 1.2, 4.0, 5.0}));
    EXPECT_EQ(host.screensAtWaits[3][15], " Your rig has been repossessed.") << c.label;
    EXPECT_EQ(host.screensAtWaits[2][15], "") << c.label;
    Cues cues = kArrivalCues;
    cues.insert(cues.end(), kFarewellCues.begin(), kFarewellCues.end());
    EXPECT_EQ(host.Cues(), cues) << c.label;
    EXPECT_FLOAT_EQ(state.totalProfit, c.totalBefore - c.loss) << c.label;
  }
}

const std::string kF1("\0;", 2);

// The question is written once, on row 16, and every key was read; a declined quit prompt
// leaves its line on row 22.
void ExpectTheQuestionAnsweredBy(const ScriptedHost& host, size_t keys, const std::string& row16,
                                 const std::string& row22) {
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(host.screensAtKeys.size(), keys);
  EXPECT_EQ(Row(16), row16);
  EXPECT_EQ(Row(22), row22);
  int questions = 0;
  for (int row = 1; row <= 25; ++row) {
    questions += Row(row).find("another trip") != std::string::npos;
  }
  EXPECT_EQ(questions, 1);
}

TEST_F(ArrivalTest, OnlyNAtTheQuestionEndsTheGame) {
  const std::string quitPrompt = "          Press y to leave this game or n not to";
  struct Case {
    std::vector<std::string> keys;
    std::string row16;
    std::string row22;
  } cases[] = {
      {{"n"}, kQuestion + "n", ""},
      {{"x", kF1, "\r", " ", "N"}, kQuestion + "n", ""},
      // A declined quit prompt (a wrong answer to it first) leaves the cursor behind the
      // prompt, and the question is not written again: the answer shows there.
      {{"x", "\x1b", "x", "n", "N"},
       " Do you want to make another trip ( Y or N ) ?",
       quitPrompt + "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys.size()) + " keys");
    Fresh();
    ArriveWithMailFor(500, 1, 0);
    Draws({kRoadDraw, 0.05f, 0.2f});
    for (const std::string& key : c.keys) host.PressKey(key);
    bool clearProfitAndTickets = true;
    ASSERT_EQ(Settle(&clearProfitAndTickets), Ending::kProgramEnd);
    ExpectDrawsUsedUp();
    ExpectTheQuestionAnsweredBy(host, c.keys.size(), c.row16, c.row22);
    Cues cues = kArrivalCues;
    cues.insert(cues.end(), kFarewellCues.begin(), kFarewellCues.end());
    EXPECT_EQ(host.Cues(), cues);
  }
}

TEST_F(ArrivalTest, OnlyYAtTheQuestionStartsAnotherTripAndEndsTheLine) {
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"y"}, {"Y"}, {"q", kF1, "Y"}}) {
    SCOPED_TRACE(std::to_string(keys.size()) + " keys");
    Fresh();
    ArriveWithMailFor(500, 1, 0);
    Draws({kRoadDraw});
    for (const std::string& key : keys) host.PressKey(key);
    bool clearProfitAndTickets = true;
    ASSERT_EQ(Settle(&clearProfitAndTickets), Ending::kRestart);
    ExpectDrawsUsedUp();
    ExpectTheQuestionAnsweredBy(host, keys.size(), kQuestion + "y", "");
    EXPECT_FALSE(clearProfitAndTickets);
    EXPECT_EQ(CursorRow(), 17);
    EXPECT_EQ(CursorCol(), 1);
    EXPECT_EQ(host.Cues(), kArrivalCues);
  }
}

TEST_F(ArrivalTest, AnotherTripKeepsTheTripsTheProfitAndTheTickets) {
  ArriveWithMailFor(250, 2, 1000);
  state.ticketCount = 3;
  Draws({kRoadDraw});
  host.Type("y");
  bool clearProfitAndTickets = true;
  ASSERT_EQ(Settle(&clearProfitAndTickets), Ending::kRestart);
  EXPECT_FALSE(clearProfitAndTickets);
  // What the start loop does with it before the title comes up again.
  ResetForRestart(clearProfitAndTickets);
  EXPECT_EQ(state.tripsMade, 2.0f);
  EXPECT_EQ(state.totalProfit, 1250.0f);
  EXPECT_EQ(state.ticketCount, 3);
  EXPECT_EQ(state.cargoType, 0);
  EXPECT_EQ(state.elapsedHours, 0);
  EXPECT_EQ(state.tripExpenses, 0.0f);
}

TEST_F(ArrivalTest, TheWholeScreenOfASecondTripDeliveredAtOnce) {
  Arrive(kFreight, 40000, 81);
  state.tripsMade = 2;
  state.totalProfit = 1000;
  Draws({kRoadDraw});
  host.Type("y");
  ASSERT_EQ(Settle(), Ending::kRestart);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues(), kArrivalCues);

  // The welcome stands alone on a cleared screen, and is cleared again for the horns.
  const Screenful& welcome = host.screensAtWaits.at(0);
  for (int row = 1; row <= 25; ++row) {
    const std::string expected = row == 12   ? std::string(36, ' ') + " WELCOME"
                                 : row == 13 ? std::string(39, ' ') + " TO"
                                 : row == 14 ? std::string(35, ' ') + " NEW YORK"
                                             : "";
    EXPECT_EQ(welcome[row], expected) << "welcome, row " << row;
  }
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(host.AtCue("horn")[row], "") << row;

  const Screenful expected = {
      "",
      ClockRow("Thursday", " 5 P M"),
      "",
      "",
      "",
      "",
      " You completed the trip in 3 days & 9 hours.",
      "     Trip expenses totaled $  190.00",
      "     Truck payment, insurance and taxes cost $  340",
      "",
      " Collect five cents a pound for freight.",
      "     Total for load = $2,000.00",
      "",
      "Your net profit this trip was $1,470.00",
      kGoodWork,
      "     Your average profit has been $1,235.00",
      "",
      "",
      kQuestion + "y",
  };
  ExpectScreen(expected);
  EXPECT_EQ(CursorRow(), 19);
  EXPECT_EQ(CursorCol(), 1);
}

// The second clock line leaves the cursor on row 2, so the account is written from there, over
// the closing notice: the truck payment line is shorter and the notice's last word shows on.
TEST_F(ArrivalTest, AfterAClosedNightTheAccountIsWrittenUnderTheNewClockLine) {
  Arrive(kFreight, 40000, 82);
  Draws({kRoadDraw});
  host.Type("y");
  ASSERT_EQ(Settle(), Ending::kRestart);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues(), kArrivalCues);

  const Screenful& closed = host.screensAtWaits.at(2);
  EXPECT_EQ(closed[1], ClockRow("Thursday", " 6 P M"));
  EXPECT_EQ(closed[5], kClosed);
  EXPECT_EQ(closed[6], "");

  const Screenful expected = {
      "",
      ClockRow("Friday", " 8 A M"),
      "",
      " You completed the trip in 4 days.",
      "     Trip expenses totaled $  190.00",
      "     Truck payment, insurance and taxes cost $  425tomorrow.",
      "",
      " Collect five cents a pound for freight.",
      "     Total for load = $2,000.00",
      kLate,
      "",
      "Your net profit this trip was $1,185.00",
      kGoodWork,
      "",
      "",
      kQuestion + "y",
  };
  ExpectScreen(expected);
}

TEST_F(ArrivalTest, TheLastHoursRoadSoundIsTheWipersWhenItRained) {
  ArriveWithMailFor(500, 1, 0);
  state.precipitationFlag = 1;
  Draws({});
  host.Type("y");
  ASSERT_EQ(Settle(), Ending::kRestart);
  ExpectDrawsUsedUp();
  Cues cues = kArrivalCues;
  cues[0] = "rngww";
  EXPECT_EQ(host.Cues(), cues);
}

}  // namespace
}  // namespace rw::testing
