// The clock line: weekday and 12-hour time from the hours since Monday 8 A M, where the time
// lands on the line, and the hour a time zone adds.

#include "shell/clock.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

class ClockTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    state.pauseScale = 1;
    state.dayName = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  }
};

TEST_F(ClockTest, DayAndTimeOfTheHoursSinceDeparture) {
  struct Case {
    int16_t elapsedHours;
    int16_t dayIndex;
    int16_t clockHour;
    const char* suffix;
  } cases[] = {
      {0, 0, 8, "A M"},    {3, 0, 11, "A M"},        {4, 0, 12, "Noon"},
      {5, 0, 1, "P M"},    {15, 0, 11, "P M"},       {16, 1, 12, "Midnight"},
      {17, 1, 1, "A M"},   {28, 1, 12, "Noon"},      {136, 6, 12, "Midnight"},
      {159, 6, 11, "P M"}, {160, 0, 12, "Midnight"}, {329, 0, 1, "A M"},
  };
  for (const Case& c : cases) {
    state.elapsedHours = c.elapsedHours;
    Cls();
    ShowClock();
    EXPECT_EQ(state.dayIndex, c.dayIndex) << c.elapsedHours;
    EXPECT_EQ(state.clockHour, c.clockHour) << c.elapsedHours;
    EXPECT_EQ(state.clockSuffix, c.suffix) << c.elapsedHours;
    const std::string time = "Time: " + PlainNumberText(static_cast<int>(c.clockHour)) + c.suffix;
    EXPECT_EQ(RowText(1).substr(47, time.size()), time) << c.elapsedHours;
  }
}

TEST_F(ClockTest, AfterALineEndTheTimeStandsAtColumn48OfRow1) {
  state.elapsedHours = 0;
  ShowClock();
  EXPECT_EQ(RowText(1), std::string(11, ' ') + " Day: Monday" + std::string(24, ' ') +
                            "Time:  8 A M" + std::string(21, ' '));
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(ChannelColumn(), 0);
  ExpectWaits(host, {1.2});
}

TEST_F(ClockTest, TheTimeColumnDoesNotDependOnTheLengthOfTheDay) {
  state.elapsedHours = 2 * 24;  // Wednesday, the longest name
  ShowClock();
  EXPECT_EQ(RowText(1).substr(11, 15), " Day: Wednesday");
  EXPECT_EQ(RowText(1).substr(47, 12), "Time:  8 A M");
}

// The first clock of a trip follows a question that stayed on its line: counted from the
// channel's line the tab stop is already passed, so the time goes to the row below.
TEST_F(ClockTest, AfterAQuestionLeftOnItsLineTheTimeDropsToRow2Column37) {
  const char* questions[] = {
      " Would you like to read the instructions ( Y or N )",
      " Would you like to read the instructions again ( Y or N )?",
  };
  for (const char* question : questions) {
    Locate(25, 10);
    Print(question);
    Cls();
    state.elapsedHours = 0;
    ShowClock();
    EXPECT_EQ(Row(1), std::string(11, ' ') + " Day: Monday") << question;
    EXPECT_EQ(Row(2), std::string(36, ' ') + "Time:  8 A M") << question;
    EXPECT_EQ(CursorRow(), 3) << question;
  }
}

TEST_F(ClockTest, TrailingBlanksWipeALongerSuffix) {
  state.elapsedHours = 16;
  ShowClock();
  state.elapsedHours = 17;
  ShowClock();
  EXPECT_EQ(Row(1), std::string(11, ' ') + " Day: Tuesday" + std::string(23, ' ') + "Time:  1 A M");
}

TEST_F(ClockTest, ATimeZoneSetsTheClockAheadOneHour) {
  state.elapsedHours = 27;
  Locate(4, 1);
  PrintLine(" You have just passed Needles");
  TimeZoneChange();
  EXPECT_EQ(state.elapsedHours, 28);
  EXPECT_EQ(Row(5), " Time zone changes -- set clock ahead one hour.");
  EXPECT_EQ(RowText(1).substr(11, 13), " Day: Tuesday");
  EXPECT_EQ(RowText(1).substr(47, 14), "Time:  12 Noon");
  ExpectWaits(host, {1.2});
}

}  // namespace
}  // namespace rw::testing
