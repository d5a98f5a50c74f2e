// The console rules: where text lands, how numbers look, wrap and scroll.

#include "shell/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted.h"

namespace rw::testing {
namespace {

class ConsoleTest : public GameTest {};

// The next character written lands in this column.
int ColumnAfter(const std::function<void()>& write) {
  write();
  return CursorCol();
}

// Locate moves the cursor but leaves the channel's count alone. Fifteen characters written from
// column 12 bring the channel to 15, so PadToTab(37) adds 21 blanks to reach 36, and the cursor
// ends at 12 + 36 = 48. When the text starts in column 1, as on row 5, the two counts agree and
// the tab stop is the screen column.
TEST_F(ConsoleTest, TabStopCountsFromTheChannelsLineNotTheScreenColumn) {
  // Ending the line puts the channel's count back to 0, so the tab stop below is measured from the
  // text that follows.
  PrintLine();
  Locate(3, 12);
  EXPECT_EQ(ColumnAfter([] {
              Print("fifteen chars!!");
              PadToTab(37);
            }),
            48);
  PrintLine();
  Locate(5, 1);
  Print(" Approximate fuel:");
  PlainNumber(186);
  PadToTab(36);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 36);
}

// The 51 characters stay in the channel's count through Cls, and " Day: Monday" brings it to 63.
// Tab stop 37 needs a count of 36, which is already passed, so the line ends first and 36 blanks
// are written on row 2.
TEST_F(ConsoleTest, TabStopPastTheLineEndsItFirst) {
  Locate(1, 12);
  Print(std::string(51, 'x'));  // a question left on its line
  Cls();
  Locate(1, 12);
  Print(" Day: Monday");
  PadToTab(37);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorCol(), 37);
  EXPECT_EQ(ChannelColumn(), 36);
}

// A number takes a blank or a minus sign in front and one blank behind, with no zero before the
// decimal point. Seven significant digits are kept: 7.8f - 7 shows the single's own error as
// .8000002, and the eight digits of 12345678 turn to the exponent form.
TEST_F(ConsoleTest, PlainNumberForm) {
  struct Case {
    float value;
    const char* shown;
  } cases[] = {
      {55, " 55 "},
      {-3, "-3 "},
      {0.5f, " .5 "},
      {12.5f, " 12.5 "},
      {123.4567f, " 123.4567 "},
      {0, " 0 "},
      {186, " 186 "},
      {-0.25f, "-.25 "},
      {1234567, " 1234567 "},
      {0.1f, " .1 "},
      {7.8f - 7, " .8000002 "},
      {12345678, " 1.234568E+07 "},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainNumberText(c.value), c.shown) << c.value;
  // These arguments are int, not float, and must come out in the same form.
  EXPECT_EQ(PlainNumberText(55), " 55 ");
  EXPECT_EQ(PlainNumberText(-3), "-3 ");
  EXPECT_EQ(PlainNumberText(0), " 0 ");
}

// The field is padded on the left, so the dollar sign stays put, and a minus sign uses up one
// place. A number too wide for its field is written whole behind a %: 99.999 rounds to 100.00, six
// characters for the five of ##.##. 2.675f is stored slightly below 2.675 yet must show as 2.68,
// so rounding its exact binary value would fail here.
TEST_F(ConsoleTest, PictureTemplates) {
  struct Case {
    const char* picture;
    double value;
    const char* shown;
  } cases[] = {
      {"$#,###.##", 1234.5, "$1,234.50"},
      {"$#,###.##", 85, "$   85.00"},
      {"$#,###.##", -85, "$  -85.00"},
      {"$#,###.##", 12345.67f, "$%12,345.67"},
      {"$#,###", 85, "$   85"},
      {"$#,###", 1995, "$1,995"},
      {"##,### pounds.", 45600, "45,600 pounds."},
      {"Pay $###.##", 25.5, "Pay $ 25.50"},
      {" Diesel fuel costs $#.## per gallon.", 1.125f, " Diesel fuel costs $1.13 per gallon."},
      {"     Net payment is $#,###.##.", 0.5, "     Net payment is $    0.50."},
      {"     Part of the load is damaged.  Subtract ##%.", 15,
       "     Part of the load is damaged.  Subtract 15%."},
      {"$##.##", 2.675f, "$ 2.68"},
      {"$##.##", 99.999, "$%100.00"},
      {"$#,###", -1234, "$%-1,234"},
  };
  for (const Case& c : cases) EXPECT_EQ(UsingText(c.picture, {c.value}), c.shown) << c.picture;
}

// The values are used from left to right, one for each field, and the text between the fields is
// copied as it stands.
TEST_F(ConsoleTest, PictureWithTwoFieldsFillsThemInOrder) {
  EXPECT_EQ(UsingText(" A new tire costs $###.##.     A retread costs $###.##.", {200, 100}),
            " A new tire costs $200.00.     A retread costs $100.00.");
  EXPECT_EQ(
      UsingText("     The fine is $###.## plus $##.## for each MPH over the limit.", {50, 2.5}),
      "     The fine is $ 50.00 plus $ 2.50 for each MPH over the limit.");
}

TEST_F(ConsoleTest, PrintUsingLineEndsTheLineAfterTheTextBehindTheField) {
  Locate(3, 1);
  PrintUsingLine("##,### pounds.", {45600});
  EXPECT_EQ(Row(3), "45,600 pounds.");
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(ChannelColumn(), 0);
}

// Column 80 can be written, and the cursor then goes straight to column 1 of the next row, which
// is where the c lands.
TEST_F(ConsoleTest, WritingInColumn80WrapsAndTheBottomRowScrolls) {
  Locate(3, 79);
  Print("abc");
  EXPECT_EQ(CellAt(3, 79), U'a');
  EXPECT_EQ(CellAt(3, 80), U'b');
  EXPECT_EQ(CellAt(4, 1), U'c');
  EXPECT_EQ(ChannelColumn(), 3);  // the channel never breaks lines of its own

  Locate(1, 1);
  Print("top");
  Locate(25, 1);
  PrintLine("bottom");
  EXPECT_EQ(Row(24), "bottom");
  EXPECT_EQ(Row(25), "");
  // Everything moved up one row: "top" is gone and row 3's text is on row 2.
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(CellAt(2, 80), U'b');
  EXPECT_EQ(CellAt(3, 1), U'c');
  EXPECT_EQ(CursorRow(), 25);

  // Filling the last cell scrolls at once, without waiting for another character, so the z is
  // already on row 24 when it is looked for.
  Locate(25, 80);
  Print("z");
  EXPECT_EQ(CellAt(24, 80), U'z');
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorCol(), 1);
}

// \x1f moves the cursor down and \x1d moves it left. Two characters from column 10 leave it at 12,
// and one step down and two left bring it to row 6, column 10. The channel counts the six box
// characters and none of the six moves.
TEST_F(ConsoleTest, CursorMovesDownAndLeftWithoutCounting) {
  Locate(5, 10);
  Print("║║\x1f\x1d\x1d║║\x1f\x1d\x1d╚╝");
  // The length is in bytes: nine blanks and two box characters of three UTF-8 bytes each.
  EXPECT_EQ(RowText(5).substr(0, 9 + 6), std::string(9, ' ') + "║║");
  EXPECT_EQ(CellAt(6, 10), U'║');
  EXPECT_EQ(CellAt(6, 11), U'║');
  EXPECT_EQ(CellAt(7, 10), U'╚');
  EXPECT_EQ(CellAt(7, 11), U'╝');
  EXPECT_EQ(ChannelColumn(), 6);
}

TEST_F(ConsoleTest, ClearBlanksEveryCellAndHomesTheCursorButKeepsTheChannelColumn) {
  Locate(10, 10);
  Print("some text");
  Cls();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(ChannelColumn(), 9);
}

TEST_F(ConsoleTest, ATextIsUtf8ThroughoutOrPcCharactersThroughoutAndNeverControls) {
  struct Case {
    const char* name;
    std::string bytes;
    TextBytes kind;
    std::u32string shown;
  } cases[] = {
      {"UTF-8, control bytes as their little symbols", "\xC3\xA9|\x07|\x1b|\x7f", TextBytes::kUtf8,
       U"é|•|←|⌂"},
      // U+0085 and U+009B are controls too (the last one a terminal's CSI).
      {"UTF-8 C1 controls as the PC glyphs of their numbers", "\xC2\x85\xC2\x9B", TextBytes::kUtf8,
       U"à¢"},
      // One byte that is not UTF-8 (0x82, the PC's é) makes every byte a PC character.
      {"mixed", "\xC3\xA9|\x82|\xCD", TextBytes::kPc, U"├⌐|é|═"},
      {"PC box pairs that are UTF-8 by chance", "\xC9\xCD\xCD\xBB", TextBytes::kPc, U"╔══╗"},
      {"a cut sequence", "\xE2\x95", TextBytes::kPc, U"Γò"},
      {"a surrogate", "\xED\xA0\x80", TextBytes::kPc, U"φáÇ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBytesOf(c.bytes), c.kind) << c.name;
    EXPECT_EQ(DecodeText(c.bytes, false), c.shown) << c.name;
  }
  // The last argument chooses what the two cursor codes become: glyphs when false, or the codes
  // themselves when true, as Print needs them to move the cursor.
  EXPECT_EQ(DecodeText("\x1f\x1d", false), U"▼↔");
  EXPECT_EQ(DecodeText("\x1f\x1d", true), U"\x1f\x1d");
  // Told that a text is UTF-8, a stray byte in it is still a PC character, never a C1 control.
  EXPECT_EQ(DecodeText("a\x85\xC3\xA9", TextBytes::kUtf8, false), U"aàé");
}

}  // namespace
}  // namespace rw::testing
