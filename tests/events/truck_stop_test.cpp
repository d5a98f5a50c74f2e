// The truck stop: the offer, fuel and its bill, the spill, the tire offer, sleep by night and by
// day, the oranges' refrigeration, the buy-more pass, and the ways back to the road.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "events/events.h"
#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

// Plays the truck stop against a scripted host: a test queues keys, typed lines and random draws,
// runs the stop once, then checks trip state, sound cues, pauses and screen rows. Input is
// consumed in the order the stop asks for it, so keys and draws must be queued in that order
// before the run, and leftovers show that a question or a draw was skipped. Screens are captured
// at keys, waits and cues because the stop clears the display on several of its ways out. The
// global trip state carries over between runs in one test unless Fresh resets it.
const std::string kOffer = " Truck stop ahead.  Do you want to stop ( Y or N ) ?";
const std::string kSleepQuestion = " Do you want to get some sleep ( Y or N ) ?";
// The unusual leading blanks are part of the expected row; the typed answer follows on the same
// row after two blanks and a question mark.
const std::string kRestQuestion = "     How many hours of rest";
const std::string kOnTheRoad = " Time to hit the road again.";

// The draw that makes the fuel price `cents`, and one that makes a tire price `dollars`.
float PriceDraw(int cents) { return (cents - 85 + 0.5f) / 35.0f; }
// Inverts a price of 200 plus the whole part of draw times 50. The added half aims at the middle
// of the dollar's slot, so single rounding cannot tip it into a neighbour: 237 gives 37.5 / 50 =
// 0.75, and 0.75 * 50 = 37.5 comes back as 37 above 200.
float NewTireDraw(int dollars) { return (dollars - 200 + 0.5f) / 50.0f; }
// Same inversion for prices from 100 up in 70 steps: 164 gives 64.5 / 70, about 0.921, and
// multiplying back yields 64.5, whose whole part is 64.
float RetreadDraw(int dollars) { return (dollars - 100 + 0.5f) / 70.0f; }
// The second draw of a purchase, right after the fuel price, settles whether the "getload" cue
// follows the arrival cue. It is consumed either way, so each purchase must queue one of these two
// values.
constexpr float kNoGetload = 0.0f;
constexpr float kGetload = 0.65f;

std::vector<std::string> Repeated(const std::string& cue, int times) {
  return std::vector<std::string>(times, cue);
}

// Fixture whose starting numbers the expected results are built on: changing the fuel, the
// expenses or the clock here shifts the sums in nearly every test below.
class TruckStopTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    OnTheRoad();
  }
  // Gives each row of a case table the same start as a new test. The road values are set after the
  // base reset so that they are the ones left standing.
  void Fresh() {
    SceneTest::Fresh();
    OnTheRoad();
  }
  // Freight on the road, four hours since the last stop, the cursor below the dashboard lines.
  void OnTheRoad() {
    state.cargoType = kFreight;
    state.fuel = 100;
    state.tripExpenses = 190;
    state.tireRisk = 10;
    state.spareTire = 1;
    // Hour 0 is Monday 8 A M, so 13 is 9 P M; the hour the stop takes makes it 14, or 10 P M,
    // which counts as night for sleeping.
    state.elapsedHours = 13;
    state.hoursAwake = 10;
    state.sleepTotal = 7;
    state.hoursSinceStop = 4;
    Locate(8, 1);
  }
  // Stop, buy `gallons`, and answer the sleep question with `sleep`.
  void StopAndBuy(const std::string& gallons, const std::string& sleep = "n") {
    host.Type("y");
    host.TypeLine(gallons);
    host.Type(sleep);
  }
  Ending RunTheStop() { return Run(TruckStop); }
};

// The three runs share one state on purpose: there is no reset between them, so the hours awake
// climb 11, 12, 13. The count since the last stop stays at 4 and is not cleared as a real stop
// would clear it.
TEST_F(TruckStopTest, ADeclinedStopAddsAnHourAwakeAndLeavesTheCountForTheNextHour) {
  for (int hour = 1; hour <= 3; ++hour) {
    host.Type(hour == 2 ? "xN" : "n");  // a wrong key is only waited past
    // Each run starts from the same cursor position, so the offer is expected on row 8 every time.
    Locate(8, 1);
    ASSERT_EQ(RunTheStop(), Ending::kReturned) << hour;
    EXPECT_EQ(state.hoursAwake, 10 + hour) << hour;
    EXPECT_EQ(Row(8), kOffer) << hour;  // written once, however many keys
  }
  EXPECT_EQ(state.hoursSinceStop, 4);
  EXPECT_EQ(state.elapsedHours, 13);
  EXPECT_EQ(state.fuel, 100.0f);
  EXPECT_TRUE(host.Cues().empty());
  EXPECT_TRUE(host.waits.empty());
  EXPECT_TRUE(host.keys.empty());
}

// 100 gallons at $0.90 cost $90, which takes the expenses from 190 to 280. The tank goes from 100
// to exactly 200, so no spill comes into it.
TEST_F(TruckStopTest, FuelIsPaidAtTheDrawnPriceAndTheTotalIsShown) {
  StopAndBuy("100");
  Draws({PriceDraw(90), kNoGetload});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues(), (std::vector<std::string>{"gsb", "gas", "pay", "start"}));
  // The final screen would not do here, since declining sleep clears it; the last key read is the
  // latest moment at which the bill is still up.
  const Screenful& asked = host.screensAtKeys.back();  // the sleep question's key
  EXPECT_EQ(asked[8], kOffer);
  EXPECT_EQ(asked[9], " Diesel fuel costs $0.90 per gallon.");
  EXPECT_EQ(asked[10], "     How many gallons do you want ? 100");
  EXPECT_EQ(asked[11], "Pay $ 90.00");
  EXPECT_EQ(asked[12], " So far, you have spent $  280.00");
  EXPECT_EQ(asked[15], kSleepQuestion);
  EXPECT_EQ(state.fuel, 200.0f);
  EXPECT_EQ(state.tripExpenses, 280.0f);
  EXPECT_EQ(state.elapsedHours, 14);  // the stop's hour
  EXPECT_EQ(state.hoursSinceStop, 0);
  EXPECT_EQ(state.hoursAwake, 10);
}

// Empty, zero and negative answers all leave fuel and money alone, so -20 gallons cannot be sold
// back. Without a "Pay" row the total moves up from row 12 to row 11. The "0" row also shows that
// "getload" depends on its draw and not on a purchase.
TEST_F(TruckStopTest, NothingBoughtStillPlaysThePayCueAndShowsTheTotal) {
  struct Case {
    const char* gallons;
    float getload;
    std::vector<std::string> cues;
  } cases[] = {
      {"", kNoGetload, {"gsb", "pay", "start"}},
      {"0", kGetload, {"gsb", "getload", "pay", "start"}},
      {"-20", kNoGetload, {"gsb", "pay", "start"}},
  };
  for (const Case& c : cases) {
    Fresh();
    StopAndBuy(c.gallons);
    Draws({PriceDraw(119), c.getload});
    ASSERT_EQ(RunTheStop(), Ending::kReturned) << c.gallons;
    ExpectDrawsUsedUp();
    EXPECT_EQ(host.Cues(), c.cues) << c.gallons;
    const Screenful& asked = host.screensAtKeys.back();
    EXPECT_EQ(asked[9], " Diesel fuel costs $1.19 per gallon.") << c.gallons;
    EXPECT_EQ(asked[11], " So far, you have spent $  190.00") << c.gallons;
    EXPECT_EQ(asked[12], "") << c.gallons;
    EXPECT_EQ(state.fuel, 100.0f) << c.gallons;
    EXPECT_EQ(state.tripExpenses, 190.0f) << c.gallons;
  }
}

// Starting from 150 gallons, 51 makes 201 and is kept although the message speaks of 200; 52 makes
// 202 and is cut to 200. The spill is told in whole gallons: 51.9 makes 201.9, so 1.9 is lost and
// 1 is shown. At $1.00 a gallon the expenses rise by exactly the gallons typed.
TEST_F(TruckStopTest, MoreThan201GallonsSpillsDownTo200) {
  const auto spillOf = [](int gallons) {
    return " Your tank only holds 200 gallons -- " + std::to_string(gallons) +
           "  gallons spilled !!";
  };
  const std::vector<std::string> kKept = {"gsb", "gas", "pay", "start"};
  const std::vector<std::string> kSpilled = {"gsb", "gas", "pay", "spill", "start"};
  struct Case {
    const char* gallons;
    float fuel;
    float expensesAfter;  // every gallon typed is paid, spilled or not
    std::string spillLine;
    std::vector<std::string> cues;
    std::vector<double> waits;  // the spill's 3.1 s before its cue; the clock line's 1.2 s
  } cases[] = {
      {"51", 201, 241, "", kKept, {1.2}},
      {"50.5", 200.5f, 240.5f, "", kKept, {1.2}},
      {"52", 200, 242, spillOf(2), kSpilled, {3.1, 1.2}},
      {"51.9", 200, 241.9f, spillOf(1), kSpilled, {3.1, 1.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gallons);
    Fresh();
    state.fuel = 150;
    StopAndBuy(c.gallons);
    Draws({PriceDraw(100), kNoGetload});
    ASSERT_EQ(RunTheStop(), Ending::kReturned);
    ExpectDrawsUsedUp();
    EXPECT_EQ(state.fuel, c.fuel);
    // 241.9 has no exact binary form, so this sum is compared with a tolerance; the fuel values
    // are whole or half gallons and can be compared exactly.
    EXPECT_FLOAT_EQ(state.tripExpenses, c.expensesAfter);
    EXPECT_EQ(host.Cues(), c.cues);
    EXPECT_EQ(host.screensAtKeys.back()[13], c.spillLine);
    // A fatal failure inside a helper returns from the helper alone. The wrapper ends the test as
    // well, so the first saved screen is not indexed when the waits are wrong.
    ASSERT_NO_FATAL_FAILURE(ExpectWaits(host, c.waits));
    // Nothing is told of the spill before its pause is over.
    EXPECT_EQ(host.screensAtWaits[0][13], "");
  }
}

TEST_F(TruckStopTest, WithTheSpareOnBoardNoTireIsOffered) {
  StopAndBuy("");
  // Just two draws are queued: with a spare on board, no tire prices may be drawn either.
  Draws({PriceDraw(100), kNoGetload});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(state.spareTire, 1.0f);
  EXPECT_EQ(state.tireRisk, 10.0f);
  EXPECT_EQ(state.tripExpenses, 190.0f);
  EXPECT_EQ(host.Cues(), (std::vector<std::string>{"gsb", "pay", "start"}));
  const Screenful& asked = host.screensAtKeys.back();
  EXPECT_EQ(asked[12], "");
  EXPECT_EQ(asked[13], "");
}

// All four draws are used even when the offer is declined, because both prices are shown before
// the question. Either tire restores the spare, but a new one takes the risk from 10 to 6 and a
// retread from 10 to 7.
TEST_F(TruckStopTest, AUsedSpareBringsTheOfferOfANewTireOrARetread) {
  const std::string kWhichTire = " Do you want to buy a New tire or a retread ( N or R )";
  const std::vector<std::string> kFitted = {"chngtire", "pay"};
  struct Case {
    const char* label;
    // The letter "n" changes meaning with the question: at the first it declines, at the second it
    // picks the new tire. In "qyxyn" the q is ignored, y asks for a tire, x falls back to the
    // first question, and y then n buys the new one.
    const char* tireKeys;
    float spareAfter;
    float tireRiskAfter;
    float expensesAfter;
    std::vector<std::string> tireCues;
    std::string row14;
  } cases[] = {
      {"declined", "n", 0, 10, 190, {}, ""},
      {"new tire", "Yn", 1, 6, 190 + 237, kFitted, kWhichTire},
      {"retread", "yR", 1, 7, 190 + 164, kFitted, kWhichTire},
      {"wrong keys", "qyxyn", 1, 6, 190 + 237, kFitted, kWhichTire},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    state.spareTire = 0;
    host.Type("y");
    host.TypeLine("");
    host.Type(c.tireKeys);
    host.Type("n");
    Draws({PriceDraw(100), kNoGetload, NewTireDraw(237), RetreadDraw(164)});
    ASSERT_EQ(RunTheStop(), Ending::kReturned);
    ExpectDrawsUsedUp();
    EXPECT_TRUE(host.keys.empty());
    EXPECT_EQ(state.spareTire, c.spareAfter);
    EXPECT_EQ(state.tireRisk, c.tireRiskAfter);
    EXPECT_EQ(state.tripExpenses, c.expensesAfter);
    EXPECT_EQ(host.Cues(), Joined({{"gsb", "pay"}, c.tireCues, {"start"}}));
    const Screenful& asked = host.screensAtKeys.back();
    EXPECT_EQ(asked[12], " A new tire costs $237.00.     A retread costs $164.00.");
    EXPECT_EQ(asked[13], "     Do you want to buy a tire ( Y or N )?");
    EXPECT_EQ(asked[14], c.row14);
  }
}

TEST_F(TruckStopTest, AWrongKeyAtNewOrRetreadGoesBackToThePrices) {
  int keysRead = 0;
  // Keys are counted from the start of the stop: the offer's y, Enter for the empty gallons, y for
  // a tire, then x as the fourth. The hook runs before that key is read and finally puts the
  // cursor back at column 55, just behind the 54 characters of the question, so the stop goes on
  // undisturbed.
  host.beforeKey = [&keysRead] {
    // Spoil the prices while the new-or-retread question waits: going back must write them
    // again, with the same prices (no further draws).
    if (++keysRead == 4) {
      Locate(12, 1);
      Print("spoilt");
      Locate(14, 55);
    }
  };
  state.spareTire = 0;
  host.Type("y");
  host.TypeLine("");
  host.Type("yxyr");
  host.Type("n");
  Draws({PriceDraw(100), kNoGetload, NewTireDraw(249), RetreadDraw(169)});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  // Seven keys: y, Enter, y, x, y, r and the n for sleep. Index 3 is therefore the screen at the
  // wrong key, and index 4 the one after the prices were written again.
  ASSERT_EQ(host.screensAtKeys.size(), 7u);
  EXPECT_EQ(host.screensAtKeys[3][12], "spoilt tire costs $249.00.     A retread costs $169.00.");
  EXPECT_EQ(host.screensAtKeys[4][12], " A new tire costs $249.00.     A retread costs $169.00.");
  EXPECT_EQ(state.tripExpenses, 190.0f + 169.0f);
  EXPECT_EQ(state.tireRisk, 7.0f);
}

// Night or day is judged once, at the hour after the stop's own: hours 12 to 21 of a 24-hour round
// are night, that is 8 P M to 5 A M. So 11 + 1 is night while 10 + 1 is day, and 20 + 1 is night
// while 21 + 1 is day. A rest begun at night counts in full even when it ends at 6 A M.
TEST_F(TruckStopTest, SleepByNightCountsInFullAndByDayOnlyAboutHalf) {
  struct Case {
    int16_t elapsedBefore;  // the stop's hour makes it one more
    const char* hours;
    // In these rows, four real hours or more bring this to 0. Fewer leave some behind: 5 awake
    // less 3 slept gives 2 and 7 less 3 gives 4, while 9 awake comes down to 4 after a single
    // hour.
    int16_t hoursAwake;
    const char* snore;
    int snores;
    // Halves round to the even number when stored: 13 + 1 + 2.5 = 16.5 becomes 16, but 14 + 1 +
    // 2.5 = 17.5 becomes 18. The snores follow suit, 2 for 2.5 hours and 4 for 3.5. Daytime sleep
    // is halved with halves going up instead, so 5 hours count as 3 and 1 hour as 1.
    int16_t elapsedAfter;
    int16_t sleepTotalAfter;
    int16_t hoursAwakeAfter;
    std::string dayLine;
  } cases[] = {
      {13, "8", 10, "snore", 8, 22, 15, 0, ""},
      {3, "8", 10, "bsnore", 8, 12, 11, 0,
       " Thanks to the daytime noise, you got only 4 hours real sleep."},
      {3, "5", 5, "bsnore", 5, 9, 10, 2,
       " Thanks to the daytime noise, you got only 3 hours real sleep."},
      {3, "5", 7, "bsnore", 5, 9, 10, 4,
       " Thanks to the daytime noise, you got only 3 hours real sleep."},
      {13, "2.5", 9, "snore", 2, 16, 10, 4, ""},
      {14, "2.5", 9, "snore", 2, 18, 10, 4, ""},
      {13, "3.5", 9, "snore", 4, 18, 10, 0, ""},
      {10, "1", 9, "bsnore", 1, 12, 8, 4,
       " Thanks to the daytime noise, you got only 1 hours real sleep."},
      {11, "1", 9, "snore", 1, 13, 8, 4, ""},
      {20, "1", 9, "snore", 1, 22, 8, 4, ""},
      {21, "1", 9, "bsnore", 1, 23, 8, 4,
       " Thanks to the daytime noise, you got only 1 hours real sleep."},
      {35, "1", 9, "snore", 1, 37, 8, 4, ""},  // the next night
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.elapsedBefore) + " + " + c.hours;
    Fresh();
    state.elapsedHours = c.elapsedBefore;
    state.hoursAwake = c.hoursAwake;
    StopAndBuy("", "y");
    host.TypeLine(c.hours);
    Draws({PriceDraw(100), kNoGetload});
    ASSERT_EQ(RunTheStop(), Ending::kReturned) << label;
    ExpectDrawsUsedUp();
    EXPECT_EQ(host.Cues(), Joined({{"gsb", "pay"}, Repeated(c.snore, c.snores), {"wake", "start"}}))
        << label;
    EXPECT_EQ(state.elapsedHours, c.elapsedAfter) << label;
    EXPECT_EQ(state.sleepTotal, c.sleepTotalAfter) << label;
    EXPECT_EQ(state.hoursAwake, c.hoursAwakeAfter) << label;
    EXPECT_EQ(state.hoursSinceStop, 0) << label;
    // The cleared screen hears the snoring; the day's line stands there until waking.
    const Screenful& waking = host.AtCue("wake");
    EXPECT_EQ(waking[1], c.dayLine) << label;
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(waking[row], "") << label << " row " << row;
    EXPECT_EQ(host.AtCue(c.snore)[1], "") << label;
  }
}

// 13 + 1 + 8 = 22 hours after Monday 8 A M is Tuesday 6 A M. The blank rows checked include those
// that held the offer, the fuel lines and the sleep questions.
TEST_F(TruckStopTest, AfterSleepTheClockAndTheRoadLineStandOnAClearedScreen) {
  StopAndBuy("", "y");
  host.TypeLine("8");
  Draws({PriceDraw(100), kNoGetload});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  const Screenful screen = Snap();
  EXPECT_EQ(screen[1], ClockRow("Tuesday", " 6 A M"));
  EXPECT_EQ(screen[5], kOnTheRoad);
  for (int row : {2, 3, 4, 6, 7, 8, 9, 10, 15, 16}) EXPECT_EQ(screen[row], "") << row;
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorCol(), 1);
  // The clock's 1.2 s is the only wait.
  ASSERT_NO_FATAL_FAILURE(ExpectWaits(host, {1.2}));
  EXPECT_EQ(host.screensAtWaits[0][1], ClockRow("Tuesday", " 6 A M"));
}

// The limit is on the hours as typed, before any rounding: 0.99 is still no sleep. This way out
// also skips the clock display, hence no waits and the fuel lines still standing.
TEST_F(TruckStopTest, LessThanAnHourOfRestIsNoSleepAndLeavesTheScreenAsItIs) {
  for (const char* hours : {"0.5", "", "-3", "0.99"}) {
    Fresh();
    StopAndBuy("", "y");
    host.TypeLine(hours);
    Draws({PriceDraw(100), kNoGetload});
    ASSERT_EQ(RunTheStop(), Ending::kReturned) << hours;
    ExpectDrawsUsedUp();
    EXPECT_EQ(host.Cues(), (std::vector<std::string>{"gsb", "pay", "start"})) << hours;
    EXPECT_EQ(Row(15), kSleepQuestion) << hours;
    // An empty answer leaves nothing after the question mark, and the row is read without its
    // trailing blank, so the expected text drops that blank too.
    EXPECT_EQ(Row(16), kRestQuestion + (*hours ? "  ? " : "  ?") + hours) << hours;
    EXPECT_EQ(Row(9), " Diesel fuel costs $1.00 per gallon.") << hours;
    EXPECT_EQ(state.elapsedHours, 14) << hours;  // the stop's hour still counts
    EXPECT_EQ(state.sleepTotal, 7) << hours;
    EXPECT_EQ(state.hoursAwake, 10) << hours;
    EXPECT_TRUE(host.waits.empty()) << hours;
  }
}

TEST_F(TruckStopTest, DecliningSleepClearsTheScreenShowsTheClockAndLeavesTheCursorOnRow5) {
  StopAndBuy("100", "x");
  host.Type("n");
  Draws({PriceDraw(90), kNoGetload});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues(), (std::vector<std::string>{"gsb", "gas", "pay", "start"}));
  // The question was written at row 15 for each key, not after itself.
  EXPECT_EQ(host.screensAtKeys.back()[15], kSleepQuestion);
  // Taken at the departure cue, this shows that the clock is the whole screen: unlike after sleep,
  // no road line is written on row 5, although the cursor ends there.
  const Screenful& leaving = host.AtCue("start");
  // The questions left on the channel's line push the time down to row 2, column 37.
  EXPECT_EQ(leaving[1], std::string(11, ' ') + " Day: Monday");
  EXPECT_EQ(leaving[2], std::string(36, ' ') + "Time:  10 P M");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(leaving[row], "") << row;
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 1);
  ExpectWaits(host, {1.2});
}

// Eight hours would burn 56 gallons and the tank holds 30, so it stops at 0 instead of going
// negative. Running dry uses a third draw, and 0.9 gives a damage of 2. The buy-more question
// still follows, even though the tank is empty.
TEST_F(TruckStopTest, OrangesRunningTheTankDryInTheNightAreDamaged) {
  state.cargoType = kOranges;
  state.fuel = 30;
  StopAndBuy("", "y");
  host.TypeLine("8");
  host.Type("n");
  Draws({PriceDraw(100), kNoGetload, 0.9f});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(state.fuel, 0.0f);
  EXPECT_EQ(state.orangeDamage, 2);
  EXPECT_EQ(state.fuelOutParked, 0.0f);
  // The chain ends quietly: the only "start" is the stop's own, after the buy-more question.
  EXPECT_EQ(host.Cues(),
            Joined({{"gsb", "pay"}, Repeated("snore", 8), {"badcool", "wake", "start"}}));
  EXPECT_EQ(host.AtCue("wake")[1], "     Sitting with the refer unit off is damaging the oranges.");
  ExpectWaits(host, {2.0, 1.2});
  EXPECT_EQ(Row(6), " You now have 0 gallons of fuel.");
  EXPECT_EQ(Row(7), " Do you want to buy more ( Y or N ) ? n");
  EXPECT_EQ(state.elapsedHours, 22);
}

TEST_F(TruckStopTest, OrangesBurnSevenGallonsAnHourOfRest) {
  state.cargoType = kOranges;
  state.fuel = 30;
  StopAndBuy("", "y");
  host.TypeLine("4.2");
  host.Type("n");
  // No third draw is queued: while some fuel is left, the damage must not be rolled for.
  Draws({PriceDraw(100), kNoGetload});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  // 4.2 * 7 = 29.4 leaves 0.6 of the 30 gallons. Neither 4.2 nor 29.4 is exact in a single, hence
  // the tolerance.
  EXPECT_NEAR(state.fuel, 0.6f, 1e-5f);
  EXPECT_EQ(state.orangeDamage, 0);
  EXPECT_EQ(host.Cues(), Joined({{"gsb", "pay"}, Repeated("snore", 4), {"wake", "start"}}));
  EXPECT_EQ(Row(6), " You now have 0 gallons of fuel.");  // the whole part of 0.6
}

// Eight hours burn 56 of 100 gallons and leave 44; buying 160 makes 204, so 4 spill. The bill is
// 160 * $1.10 = $176, and 190 + 176 = 366. The second pass skips the stop offer, opens with "bell"
// instead of "gsb", draws a new price and a new "getload" chance, and asks about sleep again.
TEST_F(TruckStopTest, OrangesMayComeBackForMoreFuelAndAnotherHour) {
  state.cargoType = kOranges;
  state.fuel = 100;
  StopAndBuy("", "y");
  host.TypeLine("8");
  host.Type("xy");  // a wrong key writes both lines again
  host.TypeLine("160");
  host.Type("n");
  Draws({PriceDraw(100), kNoGetload, PriceDraw(110), kNoGetload});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_EQ(host.Cues(), Joined({{"gsb", "pay"},
                                 Repeated("snore", 8),
                                 {"wake", "bell", "gas", "pay", "spill", "start"}}));
  const Screenful& again = host.AtCue("bell");
  EXPECT_EQ(again[5], kOnTheRoad);
  EXPECT_EQ(again[6], " You now have 44 gallons of fuel.");
  EXPECT_EQ(again[7], " Do you want to buy more ( Y or N ) ?  You now have 44 gallons of fuel.");
  EXPECT_EQ(again[8], " Do you want to buy more ( Y or N ) ? y");
  const Screenful& asked = host.screensAtKeys.back();
  EXPECT_EQ(asked[9], " Diesel fuel costs $1.10 per gallon.");
  EXPECT_EQ(asked[11], "Pay $176.00");
  EXPECT_EQ(asked[12], " So far, you have spent $  366.00");
  EXPECT_EQ(asked[13], " Your tank only holds 200 gallons -- 4  gallons spilled !!");
  EXPECT_EQ(state.fuel, 200.0f);
  EXPECT_EQ(state.elapsedHours, 23);  // two stops' hours and eight of sleep
  EXPECT_EQ(state.hoursSinceStop, 0);
}

TEST_F(TruckStopTest, AHugeBillIsPaidInFullButNeverBeyondWhatTheBooksCanHold) {
  // Two limits are tried. In the first two rows it is gallons times cents: 2.8e36 * 119 = 3.332e38
  // fits under the largest single, about 3.4028e38, while 4.1e36 * 85 = 3.485e38 does not. In the
  // last row it is the running total: 3.4e38 + 9e35 is too much, 3.4e38 + 2.7e35 still fits.
  struct Case {
    float expensesBefore;
    int cents;
    const char* refused;
    const char* accepted;
    float expensesAfter;  // the 190 already spent is lost in the single's seven digits
  } cases[] = {
      {190, 119, "1e37", "2.8e36", 3.332e36f},
      {190, 85, "4.1e36", "4e36", 3.4e36f},
      {3.4e38f, 90, "1e36", "3e35", 3.4027e38f},
  };
  for (const Case& c : cases) {
    Fresh();
    state.tripExpenses = c.expensesBefore;
    host.Type("y");
    host.TypeLine(c.refused);
    host.TypeLine(c.accepted);
    host.Type("n");
    Draws({PriceDraw(c.cents), kNoGetload});
    ASSERT_EQ(RunTheStop(), Ending::kReturned) << c.refused;
    ExpectDrawsUsedUp();
    ASSERT_EQ(host.screensAtWaits.size(), 2u) << c.refused;  // the spill, the clock
    const Screenful& asked = host.screensAtWaits[0];
    EXPECT_EQ(asked[11], "") << c.refused;
    EXPECT_EQ(asked[12], "Overflow") << c.refused;
    EXPECT_EQ(asked[13], "Redo from start") << c.refused;
    EXPECT_EQ(asked[14], std::string("? ") + c.accepted) << c.refused;
    // The percent sign is BASIC's mark for a number too wide for its print field.
    EXPECT_EQ(asked[15].substr(0, 6), "Pay $%") << c.refused;
    EXPECT_TRUE(std::isfinite(state.tripExpenses)) << c.refused;
    EXPECT_EQ(state.tripExpenses, c.expensesAfter) << c.refused;
    EXPECT_EQ(state.fuel, 200.0f) << c.refused;
  }
}

// The sum is tested before rounding: 32000 + 767.01 is refused although it would round to 32767.
// On the clock, 24011 + 1 + 4755 lands exactly on the limit, and another half hour is too much.
// All three rests begin at night, so the sleep count grows by the full hours.
TEST_F(TruckStopTest, ARestThatWouldOverflowTheClockOrTheSleepCountIsRefused) {
  struct Case {
    int16_t elapsedBefore;
    int16_t sleepTotal;
    const char* refused;
    const char* accepted;
    int16_t elapsedAfter;
    int16_t sleepTotalAfter;
  } cases[] = {
      // The clock keeps its room for the rest of the trip; the sleep count may reach the top.
      {24011, 7, "4755.5", "4755", 32767 - kHoursKeptForTheRoad, 4762},
      {1000, 32000, "767.01", "767", 1768, 32767},
      {13, 7, "1e30", "1", 15, 8},
  };
  for (const Case& c : cases) {
    Fresh();
    host.keepScreens = false;  // thousands of snores
    state.elapsedHours = c.elapsedBefore;
    state.sleepTotal = c.sleepTotal;
    StopAndBuy("", "y");
    host.TypeLine(c.refused);
    host.TypeLine(c.accepted);
    Draws({PriceDraw(100), kNoGetload});
    ASSERT_EQ(RunTheStop(), Ending::kReturned) << c.refused;
    ExpectDrawsUsedUp();
    // Had the first answer been taken, the second would still be waiting here.
    EXPECT_TRUE(host.keys.empty()) << c.refused;
    EXPECT_EQ(state.elapsedHours, c.elapsedAfter) << c.refused;
    EXPECT_EQ(state.sleepTotal, c.sleepTotalAfter) << c.refused;
  }
}

// The stop's own hour has used the clock's last room: even an hour is refused, and what the
// driver settles for is too short to be sleep.
TEST_F(TruckStopTest, WithNoRoomLeftOnTheClockEvenAnHoursRestIsRefused) {
  // One below the limit, so the hour of the stop itself lands exactly on it.
  state.elapsedHours = 32766 - kHoursKeptForTheRoad;
  StopAndBuy("", "y");
  host.TypeLine("1");
  host.TypeLine("0.9");
  Draws({PriceDraw(100), kNoGetload});
  ASSERT_EQ(RunTheStop(), Ending::kReturned);
  ExpectDrawsUsedUp();
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(state.elapsedHours, 32767 - kHoursKeptForTheRoad);
  EXPECT_EQ(state.sleepTotal, 7);
  // The refusal starts with a blank row under the question on row 16, then gives its two lines and
  // a bare prompt, where the second answer is typed.
  EXPECT_EQ(Row(17), "");
  EXPECT_EQ(Row(18), "Overflow");
  EXPECT_EQ(Row(19), "Redo from start");
  EXPECT_EQ(Row(20), "? 0.9");
}

}  // namespace
}  // namespace rw::testing
