// The instructions reader: nine built-in pages, the player's "rigwain.txt", and the question
// whether to read it all again.

#include "instructions/instructions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/trip_state.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

// Eight blanks and the one that opens the literal put the text at column 10.
const std::string kPagePrompt =
    std::string(8, ' ') + " Press space bar to continue or f1 key to repeat";
const std::string kAgainQuestion =
    std::string(9, ' ') + " Would you like to read the instructions again ( Y or N )?";
// These answer the nine built-in pages only. The next key typed goes to the prompt under the
// player's file if there is one, otherwise straight to the question.
const std::string kNinePages(9, ' ');  // one space bar for each page

// Binary mode keeps each \r\n as it is on disk. A file that cannot be opened gives an empty
// string, so a caller must check for that before comparing.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using InstructionsTest = GameTest;

TEST_F(InstructionsTest, NinePagesAsWrittenEachWithItsPrompt) {
  host.Type(kNinePages + "n");
  ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kReturned);
  // One screen is kept for each key asked for: nine pages and then the question that "n" answers.
  ASSERT_EQ(host.screensAtKeys.size(), 10u);
  struct Case {
    int page;
    int row;
    const char* text;
  } cases[] = {
      {1, 1, " Instructions :"},
      {1, 3, " Rigwain is a program which simulates the problems facing a"},
      {1, 9, " However, even the best driver's run into occasional streaks of bad"},
      {1, 17, " the law."},
      {2, 1, " Your Truck:"},
      {2, 6, " requires a payment of $1,995.00 per month, or $85.00 for each"},
      {2, 13, " to within three miles per hour."},
      {2, 14, ""},  // page 1's longer text is gone
      {2, 17, ""},
      {3, 1, " Accidents:"},
      {3, 5, " dramatically if you drive at a excessive rate of speed, fail to"},
      {3, 13, " replacing your spare tire after a flat."},
      {4, 1, " Speeding:"},
      {4, 12, " driver's license."},
      {5, 1, " Truck Stops:"},
      {5, 11, " the day, you will be disturbed by traffic noise."},
      {6, 1, " Cargo:"},
      {6, 12, " 3. Oranges -This contract will pay $.065 per pound of good oranges"},
      {6, 16, " gallons of fuel per hour while you sleep."},
      {7, 1, " Routes:"},
      {7, 3, " You can choose one of three routes:"},
      {7, 5, " Northern route:"},
      {7, 12, " vigorously enforced."},
      {7, 13, ""},
      // The last two pages go on under the heading of the routes page.
      {8, 1, " Routes:"},
      {8, 3, " You can choose one of three routes:"},
      {8, 5, " Middle route:"},
      {8, 10, " This route has fewer smokies watching your speed and the weather conditions"},
      {8, 12, " weight in your trailer since there are several truck scales in operation."},
      {9, 1, " Routes:"},
      {9, 3, " You can choose one of three routes:"},
      {9, 5, " Southern route:"},
      {9, 8, " north to Washington D.C.. The last leg of your journey follows I-95"},
      {9, 14, " best route for you to take."},
  };
  // Pages count from 1 but the kept screens from 0, hence the minus one. Rows are used as they
  // stand, since a Screenful is indexed by screen row from 1.
  for (const Case& c : cases) {
    EXPECT_EQ(host.screensAtKeys[c.page - 1][c.row], c.text)
        << "page " << c.page << ", row " << c.row;
  }
  for (int page = 1; page <= 9; ++page) {
    const Screenful& screen = host.screensAtKeys[page - 1];
    EXPECT_EQ(screen[2], "") << page;
    for (int row = 20; row <= 24; ++row) EXPECT_EQ(screen[row], "") << page << ", " << row;
    EXPECT_EQ(screen[25], kPagePrompt) << page;
  }
  EXPECT_EQ(state.pageLine[1], "Routes:");
  EXPECT_EQ(state.pageLine[11],
            "weather. Tolls amount to only $95 and you will run into fewer police");
}

TEST_F(InstructionsTest, F1OrSemicolonWritesThePageAgainInPlace) {
  // F1 arrives as a zero byte followed by a semicolon. The length 2 is needed because the zero
  // byte would otherwise end the string at once.
  for (const std::string& repeat : {std::string("\0;", 2), std::string(";")}) {
    host.Forget();
    int keysRead = 0;
    host.beforeKey = [&] {
      // Spoil a page row and a row below the page; only a clear would wipe the second.
      if (++keysRead == 1) {
        Locate(3, 1);
        Print("spoilt");
        Locate(22, 1);
        Print("not cleared");
      }
    };
    host.PressKey(repeat);
    // One key serves two prompts, so the run stops at the second with the repeated page still up,
    // and exactly two screens are kept.
    ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys);
    ASSERT_EQ(host.screensAtKeys.size(), 2u);
    const Screenful& again = host.screensAtKeys[1];
    EXPECT_EQ(again[1], " Instructions :");
    EXPECT_EQ(again[3], " Rigwain is a program which simulates the problems facing a");
    EXPECT_EQ(again[22], "not cleared");
    EXPECT_EQ(again[25], kPagePrompt);
  }
}

// Esc brings up the quit prompt and "n" declines it. The page then takes that as its key and moves
// on, so the run ends at page 2's prompt with no keys left.
TEST_F(InstructionsTest, EscThenNOnAPageMovesToTheNextPage) {
  host.PressEsc();
  host.Type("n");
  ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys);
  EXPECT_EQ(Row(1), " Your Truck:");
  EXPECT_EQ(Row(22), "");  // the quit prompt went with the cleared page
}

TEST_F(InstructionsTest, WithoutAFileTheQuestionComesStraightAfterThePages) {
  host.Type(kNinePages + "n");
  ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kReturned);
  ASSERT_EQ(host.screensAtKeys.size(), 10u);
  const Screenful& asked = host.screensAtKeys[9];
  // Page 9 must be gone before the question is asked, so the rows above it are all blank.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(asked[row], "") << row;
  EXPECT_EQ(asked[25], kAgainQuestion);
}

// The file's lines land exactly as read, from row 2: line ends taken off, and control bytes
// as their glyphs rather than as cursor moves.
TEST_F(InstructionsTest, TheFileIsShownLineByLineFromRow2) {
  // An empty string at the end of rows checks that nothing was written below the last line. The
  // wide line shows the wrap: 85 letters fill the 80 columns of row 2, the other 5 land on row 3,
  // and "next" follows on row 4.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // from row 2 on
  } cases[] = {
      {"line ends", "first\r\nsecond\nthird", {"first", "second", "third", ""}},
      {"empty file", "", {""}},
      {"one empty line", "\r\nafter", {"", "after"}},
      {"cursor moves",
       "a\x1f"
       "b\x1d"
       "c\r\n",
       {"a▼b↔c", ""}},
      {"lone carriage return", "x\ry\r\n", {"x♪y"}},
      {"wide line", std::string(85, 'w') + "\r\nnext", {std::string(80, 'w'), "wwwww", "next"}},
  };
  for (const Case& c : cases) {
    host.keys.clear();
    WriteFile("rigwain.txt", c.bytes);
    host.Type(kNinePages);
    // Nine keys get past the pages and none is left for the file's prompt, so the run stops there
    // and the file's text is still on the screen for Row to read.
    ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys) << c.name;
    EXPECT_EQ(Row(1), "") << c.name;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Row(2 + static_cast<int>(i)), c.rows[i]) << c.name << ", row " << 2 + i;
    }
    EXPECT_EQ(Row(25), kPagePrompt) << c.name;
  }
}

// PC box pairs such as CD BB or C4 BF are valid UTF-8 by chance, so a line cannot tell: the
// whole file decides, UTF-8 when it is valid UTF-8 throughout, PC characters otherwise.
TEST_F(InstructionsTest, AFileIsShownAsUtf8OrAsPcCharactersThroughout) {
  // In the mixed case the byte 82 cannot start a UTF-8 sequence, so the whole file is read as PC
  // characters and the valid pair C3 A9 before it shows as two glyphs, ├⌐, instead of é. In the
  // last case FF does the same, as it never occurs in UTF-8.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // from row 2 on
  } cases[] = {
      {"PC double frame",
       "\xc9\xcd\xcd\xcd\xcd\xbb\r\n\xc8\xcd\xcd\xcd\xcd\xbc\r\n",
       {"╔════╗", "╚════╝"}},
      {"PC single frame", "\xda\xc4\xbf\r\n\xc0\xc4\xd9\r\n", {"┌─┐", "└─┘"}},
      {"UTF-8 throughout", "caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\r\n", {"café ╔═╗"}},
      {"one PC byte makes a mixed line PC throughout",
       "caf\xc3\xa9 caf\x82 \xcd\r\n",
       {"caf├⌐ café ═"}},
      // The first line is valid UTF-8 on its own; the second decides for both.
      {"a later line decides for an earlier one", "\xcd\xbb\r\n\xc4\xbf\xb3\r\n", {"═╗", "─┐│"}},
      {"PC control bytes", "\x01\x1b\x7f\xff\r\n", {"☺←⌂\u00a0"}},
  };
  for (const Case& c : cases) {
    host.keys.clear();
    WriteFile("rigwain.txt", c.bytes);
    host.Type(kNinePages);
    ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys) << c.name;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Row(2 + static_cast<int>(i)), c.rows[i]) << c.name << ", row " << 2 + i;
    }
  }
}

// Only the start of a long file is read; it ends on its last whole line there, so no UTF-8
// sequence is cut in two and the file still reads as UTF-8.
TEST_F(InstructionsTest, AHugeFileIsShownUpToItsLastWholeLineWithinTheLimit) {
  const std::size_t limit = 64 * 1024;
  std::string bytes;
  int lines = 0;
  for (;;) {
    const std::string line = "l\xc3\xa9gne " + std::to_string(lines + 1) + " \xe2\x95\x90\r\n";
    // Stopping 100 bytes short leaves room for the line that crosses the limit. Here 3914 lines
    // make 65431 bytes, so 104 letters x bring the text to 65535: the first byte of the box
    // character is the last one inside the 65536, and its other two fall outside.
    if (bytes.size() + line.size() > limit - 100) break;
    bytes += line;
    ++lines;
  }
  // A last line whose box character straddles the limit, then a megabyte more.
  bytes += std::string(limit - 1 - bytes.size(), 'x') + "\xe2\x95\x90\r\nafter\r\n";
  WriteFile("rigwain.txt", bytes + std::string(1 << 20, 'y'));
  host.Type(kNinePages);
  ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys);
  // The text has scrolled, so the last line shown sits on row 24. It must be the last numbered
  // line, with none of the x line after it, and its é and ═ whole.
  EXPECT_EQ(Row(24), "légne " + std::to_string(lines) + " ═");
  EXPECT_EQ(Row(25), kPagePrompt);
}

TEST_F(InstructionsTest, AFileOf24LinesStaysWhollyOnTheScreenALongerOneScrolls) {
  struct Case {
    int lines;
    const char* row1;
    const char* row24;
  } cases[] = {
      {23, "", "line 23"},
      {24, "line 1", "line 24"},
      {25, "line 2", "line 25"},
      {40, "line 17", "line 40"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (int i = 1; i <= c.lines; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    WriteFile("rigwain.txt", bytes);
    host.keys.clear();
    host.Type(kNinePages);
    ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys) << c.lines;
    EXPECT_EQ(Row(1), c.row1) << c.lines;
    EXPECT_EQ(Row(24), c.row24) << c.lines;
    EXPECT_EQ(Row(25), kPagePrompt) << c.lines;
  }
}

TEST_F(InstructionsTest, F1AfterTheFileClearsAndShowsItAgainFromItsFirstLine) {
  for (const std::string& repeat : {std::string("\0;", 2), std::string(";")}) {
    WriteFile("rigwain.txt", "first\r\nsecond\r\n");
    host.keys.clear();
    int keysRead = 0;
    // While the file is up, it changes: shown again, it must be read again.
    host.beforeKey = [&] {
      // Keys 1 to 9 belong to the pages, so the tenth is asked for when the file is already on the
      // screen. Changing it at that moment tells a second reading from a copy kept in memory.
      if (++keysRead == 10) WriteFile("rigwain.txt", "again\r\n");
    };
    host.Type(kNinePages);
    host.PressKey(repeat);
    ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys);
    // The eleventh is the prompt under the repeated file, which finds no key left; the hook runs
    // for it all the same.
    EXPECT_EQ(keysRead, 11);
    EXPECT_EQ(Row(2), "again");
    // The new file has one line, so "second" would still be here had the screen not been cleared.
    EXPECT_EQ(Row(3), "");
    EXPECT_EQ(Row(25), kPagePrompt);
  }
}

// Each reading takes 11 keys: nine for the pages, one for the file and one for the question.
// Capital letters answer the question too.
TEST_F(InstructionsTest, YesReadsEverythingAgainAndNoReturns) {
  WriteFile("rigwain.txt", "our notes\r\n");
  host.Type(kNinePages + " " + "Y" + kNinePages + " " + "N");
  ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kReturned);
  EXPECT_TRUE(host.keys.empty());
  // Two readings of 11 screens each.
  ASSERT_EQ(host.screensAtKeys.size(), 22u);
  const char* headings[] = {
      " Instructions :", " Your Truck:", " Accidents:", " Speeding:", " Truck Stops:",
      " Cargo:",         " Routes:",     " Routes:",    " Routes:"};
  // Pages 7, 8 and 9 share one heading, so row 5 is what tells the last two apart.
  const char* fifthRows[] = {" Middle route:", " Southern route:"};
  for (int reading = 0; reading < 2; ++reading) {
    // The first reading's screens start at 0 and the second's at 11. Within each, the file is at
    // offset 9 and the question at offset 10.
    const int first = 11 * reading;
    for (int page = 0; page < 9; ++page) {
      EXPECT_EQ(host.screensAtKeys[first + page][1], headings[page])
          << reading << ", page " << page + 1;
    }
    EXPECT_EQ(host.screensAtKeys[first + 7][5], fifthRows[0]) << reading;
    EXPECT_EQ(host.screensAtKeys[first + 8][5], fifthRows[1]) << reading;
    EXPECT_EQ(host.screensAtKeys[first + 9][2], "our notes") << reading;
    EXPECT_EQ(host.screensAtKeys[first + 9][25], kPagePrompt) << reading;
    EXPECT_EQ(host.screensAtKeys[first + 10][25], kAgainQuestion) << reading;
  }
}

// There is no file here, so the keys after the nine blanks all go to the question. F1 does not
// repeat anything and "x" is no answer; only the last "n" returns.
TEST_F(InstructionsTest, TheAgainQuestionWaitsForYOrN) {
  host.Type(kNinePages);
  host.PressEsc();
  host.Type("n");  // declines the quit prompt: no answer, so the question again
  host.PressF1();
  host.Type("xn");
  ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kReturned);
  EXPECT_TRUE(host.keys.empty());
  // Asking again does not clear the screen, so the declined quit prompt is still on row 22, unlike
  // on a page, where moving on wipes it.
  EXPECT_EQ(Row(22), std::string(9, ' ') + " Press y to leave this game or n not to");
  EXPECT_EQ(Row(25), kAgainQuestion);
}

TEST_F(InstructionsTest, OurOwnTextFitsOneScreenAndIsShippedWithTheGame) {
  const std::string shipped = ReadBytes(RIGWAIN_SOURCE_DIR "/data/rigwain.txt");
  ASSERT_FALSE(shipped.empty());
  // The copy beside the game must match the source byte for byte, line ends included.
  EXPECT_EQ(ReadBytes(RIGWAIN_GAME_DIR "/rigwain.txt"), shipped);
  std::vector<std::string> lines;
  std::istringstream in(shipped);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Width is measured on the decoded text, not on the raw bytes. The \r is dropped first because
    // getline takes off only the \n.
    EXPECT_LE(DecodeText(line).size(), 79u) << line;
    lines.push_back(line);
  }
  // More than 24 lines would scroll the first ones off the top before the player could read them.
  ASSERT_LE(lines.size(), 24u);

  WriteFile("rigwain.txt", shipped);
  host.Type(kNinePages);
  ASSERT_EQ(Run([] { ShowInstructions(); }), Ending::kOutOfKeys);
  // A text of exactly 24 lines scrolls once and starts on row 1; a shorter one stays where it was
  // written, from row 2.
  const int firstRow = lines.size() == 24 ? 1 : 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Row gives a line without its trailing blanks, so they come off the expected text as well.
    std::string expected = lines[i];
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(Row(firstRow + static_cast<int>(i)), expected) << i;
  }
  EXPECT_EQ(Row(25), kPagePrompt);
}

}  // namespace
}  // namespace rw::testing
