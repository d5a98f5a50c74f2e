// What the line-by-line readers are given at each wait: the rows the game wrote since the last
// one, whole, and the keys a number entry echoed, as the console marks them.

#include "platform/written_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/entry.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

// Drives the console through short scripts and compares what a reader reports at successive waits
// with the rows and keys expected. A step writes to the screen, then Take returns what is new
// since the previous Take, so the order of steps and the use of one reader throughout a script
// matter. Echoed keys come back apart from rows, which keeps a number entry from repeating its
// question. The last test runs a real entry and takes a report before each key.
class WrittenRowsTest : public GameTest {};

struct Wait {
  std::vector<std::string> rows;
  std::string typed;
};

struct Case {
  const char* what;
  // What the game does before each wait, and what each wait then reports.
  std::vector<std::function<void()>> before;
  // Runs parallel to the steps above: element i is compared after step i, so both lists need the
  // same length, even where a wait reports nothing.
  std::vector<Wait> expected;
  // A screen written and seen before the waits of the case.
  std::function<void()> seenAlready = [] {};
};

// Leaves the cursor just after the text, so a following Print or EchoTyped continues on the same
// row.
void Fill(int row, const std::string& text) {
  Locate(row, 1);
  Print(text);
}

TEST_F(WrittenRowsTest, EachWaitReportsTheRowsWrittenSinceTheLastWholeAndTheTypedKeysApart) {
  const std::vector<Case> cases = {
      {"rows come top to bottom, whatever order they were written in",
       {[] {
         Fill(5, "second");
         Fill(2, "first");
         Fill(20, "third   ");
       }},
       {{{"first", "second", "third"}, ""}}},
      {"a row written in part is reported whole",
       {[] { Fill(3, "Speed:        miles an hour"); },
        [] {
          Locate(3, 8);
          Print("55");
        }},
       {{{"Speed:        miles an hour"}, ""}, {{"Speed: 55     miles an hour"}, ""}}},
      {"a row written again with the same text is written",
       {[] { Fill(24, "How fast? "); }, [] { Fill(24, "How fast? "); }, [] {}},
       {{{"How fast?"}, ""}, {{"How fast?"}, ""}, {{}, ""}}},
      {"a row written blank is not reported; the cursor moving writes nothing",
       {[] {
          Fill(4, "old");
          Fill(6, "kept");
        },
        [] {
          Fill(4, "   ");
          Locate(6, 1);
          PrintLine();
        }},
       {{{"old", "kept"}, ""}, {{}, ""}}},
      {"a frame's rows of box lines alone say nothing; its sides are kept with the words",
       {[] {
         Fill(2, "\u2554\u2550\u2550\u2550\u2557");
         Fill(3, "\u2551 A \u2551");
         Fill(4, "\u255a\u2550\u2550\u2550\u255d");
       }},
       {{{"\u2551 A \u2551"}, ""}}},
      {"a cleared screen forgets what was written before the clear",
       {[] {
         Fill(1, "gone before anyone saw it");
         Cls();
         Fill(9, "the new screen");
       }},
       {{{"the new screen"}, ""}}},
      {"the echo of a number entry is reported as the keys, not as its row",
       {[] {
          Fill(12, "Pounds");
          Print("? ");
        },
        [] {
          // The echo changes row 12, yet the row is not reported again; the two keys arrive as
          // "41" in the typed part.
          EchoTyped('4');
          EchoTyped('1');
        },
        [] { BackOverChar(); },
        [] {
          EchoTyped('0');
          EchoEnter();
        }},
       {{{"Pounds?"}, ""}, {{}, "41"}, {{}, "\b"}, {{}, "0\r"}}},
      {"a row holding an echo that the game writes into later is reported with it",
       {[] { Fill(12, "Pounds? "); }, [] { EchoTyped('7'); },
        [] {
          // An ordinary write brings the row back whole, with the 7 echoed earlier now part of its
          // text. The key itself was reported at the previous wait and is not repeated.
          Locate(12, 15);
          Print("Thanks");
        }},
       {{{"Pounds?"}, ""}, {{}, "7"}, {{"Pounds? 7     Thanks"}, ""}}},
      {"a scroll carries each row's mark up with it",
       {[] {
         // The screen is already full, so ending the line on row 25 scrolls it. The older rows
         // move without being rewritten and must stay out of the report.
         Locate(25, 1);
         PrintLine("row 26");
         Print("row 27");
       }},
       {{{"row 26", "row 27"}, ""}},
       [] {
         for (int row = 1; row <= 25; ++row) Fill(row, "row " + std::to_string(row));
       }},
      {"a line that scrolls the screen up is reported where it ends up",
       {[] {
         Locate(25, 1);
         PrintLine("bottom line");
       }},
       {{{"bottom line"}, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    WrittenRows reader;
    c.seenAlready();
    // Sets the starting point: whatever was written so far is taken here and dropped, so the first
    // wait reports its own step alone.
    reader.Take(Screen());
    for (size_t i = 0; i < c.before.size(); ++i) {
      c.before[i]();
      const WrittenSinceWait got = reader.Take(Screen());
      EXPECT_EQ(got.rows, c.expected[i].rows) << "wait " << i << "\n" << ScreenDump();
      EXPECT_EQ(got.typed, c.expected[i].typed) << "wait " << i;
    }
  }
}

// The entry itself, as a host sees it: the question once, then each key as it is typed.
TEST_F(WrittenRowsTest, ANumberEntryShowsItsQuestionOnceAndThenOnlyTheKeysTyped) {
  WrittenRows reader;
  std::vector<WrittenSinceWait> seen;
  // Called before each key is read, so a report holds the echo of the key before it: the first has
  // the question and no keys, and the echo of Enter is left for the Take after the entry returns.
  host.beforeKey = [&] { seen.push_back(reader.Take(Screen())); };
  host.Type("4x\b0\r");
  Fill(10, "How many pounds");
  // The question fills columns 1 to 15, so the entry's "? " at column 16 joins it on one row.
  int16_t pounds = 0;
  EnterNumber(10, 16, pounds);
  EXPECT_EQ(pounds, 40);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].rows, std::vector<std::string>{"How many pounds?"});
  std::string typed;
  for (size_t i = 1; i < seen.size(); ++i) {
    // The message is evaluated only when the check fails, that is when rows is not empty, so
    // front() has an element to return.
    EXPECT_TRUE(seen[i].rows.empty()) << "key " << i << ": " << seen[i].rows.front();
    typed += seen[i].typed;
  }
  EXPECT_EQ(typed, "4x\b0");
  EXPECT_EQ(reader.Take(Screen()).typed, "\r");
}

}  // namespace
}  // namespace rw::testing
