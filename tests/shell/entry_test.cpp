// Typed numbers: "? ", the line, and "Redo from start".

#include "shell/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

// Feeds scripted keys to number and text entries and checks the stored value together with what
// the screen shows. Keys are queued on the host before the entry is called, because the entry
// reads from that queue until a line is accepted, so a refused line needs another queued behind
// it. Screen rows and columns count from 1, while substr offsets into a row count from 0.
class EntryTest : public GameTest {};

// A refusal costs a blank row and the message, and the new "? " starts at column 1: row 9 leads to
// row 12, and Enter leaves the cursor on row 13.
TEST_F(EntryTest, LettersAreAskedAgainOnTheRowsBelow) {
  host.TypeLine("abc");
  host.TypeLine("42");
  int16_t speed = 0;
  EnterNumber(9, 1, speed);
  EXPECT_EQ(speed, 42);
  EXPECT_EQ(Row(9), "? abc");
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Row(11), "Redo from start");
  EXPECT_EQ(Row(12), "? 42");
  EXPECT_EQ(CursorRow(), 13);
  EXPECT_EQ(CursorCol(), 1);
}

// The limits are those of int16_t: 40000 exceeds 32767, while -32768 is the lowest value that
// fits. Overflow prints its own line above the redo line, so the retry stands one row lower than
// after letters.
TEST_F(EntryTest, TooLargeForAWholeMemberIsAnOverflow) {
  host.TypeLine("40000");
  host.TypeLine("-32768");
  int16_t miles = 0;
  EnterNumber(9, 20, miles);
  EXPECT_EQ(miles, -32768);
  EXPECT_EQ(Row(9), std::string(19, ' ') + "? 40000");
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Row(11), "Overflow");
  EXPECT_EQ(Row(12), "Redo from start");
  EXPECT_EQ(Row(13), "? -32768");
}

TEST_F(EntryTest, ASingleWithARangeRefusesWhatLiesBeyondItAsAnOverflow) {
  host.TypeLine("10.6");
  host.TypeLine("-0.5");
  host.TypeLine("10.5");
  float hours = 0;
  EnterNumber(16, 30, hours, -0.25, 10.5);
  EXPECT_EQ(hours, 10.5f);
  EXPECT_EQ(Row(16), std::string(29, ' ') + "? 10.6");
  // Four rows per refusal: the entry on row 16 is retried on row 20 and again on row 24, so the
  // screen need not scroll.
  const std::string expected[] = {"", "Overflow", "Redo from start", "? -0.5",
                                  "", "Overflow", "Redo from start", "? 10.5"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Row(17 + i), expected[i]) << 17 + i;
}

TEST_F(EntryTest, EmptyLineIsZeroAndTheEntryStartsWhereItWasPlaced) {
  host.TypeLine("");
  float weight = 123;
  EnterNumber(13, 61, weight);
  EXPECT_EQ(weight, 0);
  EXPECT_EQ(RowText(13).substr(60, 2), "? ");
  EXPECT_EQ(CursorRow(), 14);
  EXPECT_EQ(ChannelColumn(), 0);
}

TEST_F(EntryTest, HowTypedLinesRead) {
  struct Case {
    const char* line;
    EntryVerdict verdict;
    double value;
  } cases[] = {
      {"  50000  ", EntryVerdict::kNumber, 50000}, {"1.5", EntryVerdict::kNumber, 1.5},
      {"-3", EntryVerdict::kNumber, -3},           {".5", EntryVerdict::kNumber, 0.5},
      {"2E3", EntryVerdict::kNumber, 2000},        {"", EntryVerdict::kNumber, 0},
      {"   ", EntryVerdict::kNumber, 0},           {"12 34", EntryVerdict::kNotANumber, 0},
      {"1,2", EntryVerdict::kNotANumber, 0},       {"55mph", EntryVerdict::kNotANumber, 0},
      {"-", EntryVerdict::kNotANumber, 0},         {".", EntryVerdict::kNotANumber, 0},
      {"1e999", EntryVerdict::kOverflow, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the blank lines pass only if 0 is really stored.
    double value = -1;
    EXPECT_EQ(ReadTypedNumber(c.line, -3.4e38, 3.4e38, false, value), c.verdict) << c.line;
    if (c.verdict == EntryVerdict::kNumber) {
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

// Rounding comes before the range check: 32767.4 becomes 32767 and fits, but 32767.5 is a half
// that goes to the even 32768 and overflows.
TEST_F(EntryTest, WholeMembersRoundHalvesToEven) {
  struct Case {
    const char* line;
    int16_t stored;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"70.4", 70}, {"32767.4", 32767}};
  for (const Case& c : cases) {
    host.TypeLine(c.line);
    int16_t member = 0;
    EnterNumber(1, 1, member);
    EXPECT_EQ(member, c.stored) << c.line;
  }
  double value = 0;
  EXPECT_EQ(ReadTypedNumber("32767.5", -32768, 32767, true, value), EntryVerdict::kOverflow);
}

TEST_F(EntryTest, BackspaceAndEscapeEditTheLine) {
  host.Type("59\b8");
  // The length is given because the key starts with a zero byte, at which a plain literal would
  // end.
  host.PressKey(std::string("\0H", 2));  // a cursor key is not typed text
  host.TypeLine("");
  int16_t speed = 0;
  EnterNumber(9, 1, speed);
  EXPECT_EQ(speed, 58);
  EXPECT_EQ(Row(9), "? 58");

  host.Type("77");
  host.PressEsc();
  host.TypeLine("6");
  EnterNumber(12, 1, speed);
  EXPECT_EQ(speed, 6);
  EXPECT_EQ(Row(12), "? 6");
}

TEST_F(EntryTest, EscOnAnEmptyLineOpensTheQuitPromptAndNPutsEverythingBack) {
  const std::string prompt = " Press y to leave this game or n not to";
  Locate(22, 1);
  Print("Row 22 holds text the prompt covers");
  // Typed, then Esc: the line is cleared; Esc again on the empty line: the prompt.
  host.Type("65");
  host.PressEsc();
  host.PressEsc();
  host.Type("q");  // no answer: the prompt again
  host.Type("n");
  host.TypeLine("7");
  std::vector<std::string> row22AtKeys;
  // Runs before a key is read, so element i is row 22 as it stood while key i was awaited.
  host.beforeKey = [&] { row22AtKeys.push_back(RowText(22)); };
  int16_t speed = 0;
  EnterNumber(9, 43, speed);
  EXPECT_EQ(speed, 7);
  EXPECT_EQ(state.quitAnswer, "n");
  EXPECT_EQ(RowText(9).substr(42), "? 7" + std::string(35, ' '));
  EXPECT_EQ(Row(22), "Row 22 holds text the prompt covers");
  // The keys 6, 5, Esc and Esc were read on the entry's row; q and n at the prompt; then the
  // entry again as it was before the prompt.
  ASSERT_EQ(row22AtKeys.size(), 8u);
  for (size_t i : {4u, 5u}) EXPECT_EQ(row22AtKeys[i].substr(9, prompt.size()), prompt) << i;
  for (size_t i : {0u, 3u, 6u, 7u}) EXPECT_EQ(row22AtKeys[i], RowText(22)) << i;
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(ChannelColumn(), 0);
}

TEST_F(EntryTest, YesAtThePromptOfAnEntryEndsTheGameThroughTheFarewell) {
  for (const bool text : {false, true}) {
    Fresh();
    // The two values must pick different cues, because the farewell draws again when its second
    // cue repeats the first.
    random.draws = {0.0f, 0.5f};  // the farewell's two parting cues
    host.PressEsc();
    host.Type("y");
    host.TypeLine("3");  // never read
    const Ending ending = Run([text] {
      std::string answer;
      float count = 0;
      if (text) {
        EnterText(7, 30, answer);
      } else {
        EnterNumber(8, 15, count);
      }
    });
    EXPECT_EQ(ending, Ending::kProgramEnd) << text;
    ASSERT_FALSE(host.Cues().empty());
    EXPECT_EQ(host.Cues().back(), "ttl");
    EXPECT_EQ(RowText(22).substr(9, 39), " Press y to leave this game or n not to");
    EXPECT_EQ(host.keys.size(), 2u);
    ExpectDrawsUsedUp();
  }
}

TEST_F(EntryTest, TypedLineStopsAt255Characters) {
  host.TypeLine(std::string(300, '1'));
  host.TypeLine("7");
  float value = 0;
  EnterNumber(1, 1, value);
  // 255 ones read as a number far beyond a single: an overflow, then the 7.
  EXPECT_EQ(value, 7);
  // The echo wraps: 78 ones follow "? " on row 1, rows 2 and 3 take 80 each, and the last 17 stand
  // on row 4. The count below shows that the 45 surplus keys were not echoed.
  EXPECT_EQ(RowText(1).substr(0, 2) + RowText(4).substr(0, 3), "? " + std::string("111"));
  int ones = 0;
  for (int row = 1; row <= 25; ++row) {
    for (char c : RowText(row)) ones += c == '1';
  }
  EXPECT_EQ(ones, 255);
}

// Blanks go at both ends only; the inner blank and the comma stay, though a number entry refuses
// either.
TEST_F(EntryTest, TextEntryKeepsTheLineWithoutItsBlanks) {
  host.TypeLine("  Retread, please  ");
  std::string text;
  EnterText(7, 30, text);
  EXPECT_EQ(text, "Retread, please");
  EXPECT_EQ(RowText(7).substr(29, 2), "? ");
}

// Text after the number does no harm here, unlike in a typed entry: "12ab" gives 12, and "X/D3",
// with no number in front, gives 0.
TEST_F(EntryTest, LeadingNumberReadsAsFarAsItCan) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"50", 50},  {" 50", 50},  {"1234", 1234}, {"0.5", 0.5}, {"", 0},
               {"X/D3", 0}, {"30 /", 30}, {"1E2", 100},   {"12ab", 12}};
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace rw::testing
