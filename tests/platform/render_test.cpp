/*
 * Checks the bytes that turn a terminal showing one ScreenImage into one showing another. Some
 * tests compare RenderDiff's output byte for byte, which also pins down how few moves it sends;
 * others apply the output to a VtScreen, a model terminal, and compare what that then shows.
 * Images are built with Blank and Write, and rows, columns and cursor places count from 1, while
 * the cells array counts from 0.
 */
#include "platform/render.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "platform/vt_screen.h"

namespace rw {
namespace {

using testing::VtScreen;

// The locale is set for the whole process. If it cannot be set, the fatal assertion in SetUp keeps
// the test body from running.
class Render : public ::testing::Test {
 protected:
  // The character widths come from the locale, as they do in the game.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
};

// Does not wrap or check bounds: the text has to fit between col and the end of the row.
void Write(ScreenImage& image, int row, int col, std::u32string_view text) {
  for (char32_t c : text) image.cells[row - 1][col++ - 1] = c;
}

// The cursor is hidden by default, so the expected bytes of most cases need no switching off and
// on around the drawing.
ScreenImage Blank(int cursorRow = 1, int cursorCol = 1, bool visible = false) {
  ScreenImage image;
  image.cursorRow = cursorRow;
  image.cursorCol = cursorCol;
  image.cursorVisible = visible;
  return image;
}

// A cell must fill exactly one column, or the rest of its row would shift. Control characters,
// wide and combining characters and values beyond Unicode (0x110000 is one past the last)
// therefore become a question mark.
TEST_F(Render, CellGlyphs) {
  struct Case {
    char32_t cell;
    std::string utf8;
    std::string ascii;
  };
  const std::vector<Case> cases = {
      {U'A', "A", "A"},
      {U' ', " ", " "},
      {U'╔', "╔", "+"},
      {U'╗', "╗", "+"},
      {U'╚', "╚", "+"},
      {U'╬', "╬", "+"},
      {U'┌', "┌", "+"},
      {U'┼', "┼", "+"},
      {U'═', "═", "="},
      {U'─', "─", "-"},
      {U'║', "║", "|"},
      {U'│', "│", "|"},
      {U'é', "é", "?"},
      {U'░', "░", "?"},
      {U'\x07', "?", "?"},
      {U'\x1b', "?", "?"},
      {U'\x7f', "?", "?"},
      {U'\u009b', "?", "?"},  // C1 CSI: never a command
      {U'中', "?", "?"},
      {U'\u0301', "?", "?"},  // wide, combining
      {char32_t{0x110000}, "?", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellGlyph(c.cell, Glyphs::kUtf8), c.utf8)
        << "U+" << std::hex << static_cast<uint32_t>(c.cell);
    EXPECT_EQ(CellGlyph(c.cell, Glyphs::kAscii), c.ascii)
        << "U+" << std::hex << static_cast<uint32_t>(c.cell);
  }
}

TEST_F(Render, NothingChangedSendsNothing) {
  ScreenImage image = Blank(9, 3, true);
  Write(image, 4, 2, U"╔══╗ Rigwain");
  EXPECT_EQ(RenderDiff(image, image, Glyphs::kUtf8), "");
}

TEST_F(Render, DiffTable) {
  struct Case {
    const char* what;
    ScreenImage shown;
    ScreenImage wanted;
    std::string bytes;
  };
  std::vector<Case> cases;
  {
    // The wanted cursor sits at column 11, where drawing X at column 10 leaves it, so no closing
    // move is expected. The next cases place it the same way.
    ScreenImage wanted = Blank(5, 11);
    Write(wanted, 5, 10, U"X");
    cases.push_back({"one cell: one move and the character", Blank(1, 1), wanted, "\x1b[5;10HX"});
  }
  {
    ScreenImage wanted = Blank(5, 13);
    Write(wanted, 5, 10, U"XYZ");
    cases.push_back(
        {"adjacent cells need no move between them", Blank(1, 1), wanted, "\x1b[5;10HXYZ"});
  }
  {
    // Sending the two blanks of columns 11 and 12 again costs two bytes, while a move to column 13
    // would cost seven.
    ScreenImage wanted = Blank(5, 14);
    Write(wanted, 5, 10, U"X");
    Write(wanted, 5, 13, U"Y");
    cases.push_back(
        {"a short gap is sent again rather than jumped", Blank(1, 1), wanted, "\x1b[5;10HX  Y"});
  }
  {
    ScreenImage wanted = Blank(5, 41);
    Write(wanted, 5, 10, U"X");
    Write(wanted, 5, 40, U"Y");
    cases.push_back({"a long gap is jumped", Blank(1, 1), wanted, "\x1b[5;10HX\x1b[5;40HY"});
  }
  {
    // The shown cursor already stands at 3,80, so X needs no move. After a character in the last
    // column terminals differ on where the cursor is, so Y gets a move of its own.
    ScreenImage wanted = Blank(4, 2);
    Write(wanted, 3, 80, U"X");
    Write(wanted, 4, 1, U"Y");
    cases.push_back(
        {"after the last column the cursor is placed again", Blank(3, 80), wanted, "X\x1b[4;1HY"});
  }
  {
    ScreenImage wanted = Blank(1, 1);
    Write(wanted, 2, 1, U"═");
    cases.push_back(
        {"box drawing in UTF-8, cursor put back", Blank(1, 1), wanted, "\x1b[2;1H═\x1b[1;1H"});
  }
  // No cell is drawn here, so there is no flicker to hide and the move is all that is sent.
  cases.push_back({"the cursor alone moves without hiding", Blank(1, 1, true), Blank(10, 5, true),
                   "\x1b[10;5H"});
  cases.push_back({"the cursor is switched on", Blank(3, 3), Blank(3, 3, true), "\x1b[?25h"});
  cases.push_back({"the cursor is switched off", Blank(3, 3, true), Blank(3, 3), "\x1b[?25l"});
  {
    ScreenImage wanted = Blank(7, 4, true);
    Write(wanted, 7, 1, U"? 7");
    ScreenImage shown = Blank(9, 1, true);
    cases.push_back({"a visible cursor is hidden while cells are drawn", shown, wanted,
                     "\x1b[?25l\x1b[7;1H? 7\x1b[?25h"});
  }
  {
    // Drawing the question mark leaves the cursor at column 2. Column 2 is blank, so one space
    // carries it to column 3 more cheaply than a move.
    ScreenImage wanted = Blank(7, 3, true);
    Write(wanted, 7, 1, U"?");
    ScreenImage shown = Blank(7, 1, true);
    cases.push_back({"the cursor steps over a blank rather than jumping", shown, wanted,
                     "\x1b[?25l? \x1b[?25h"});
  }
  for (const Case& c : cases) {
    // RenderDiff takes the wanted screen first, the reverse of the order of the fields in Case.
    EXPECT_EQ(RenderDiff(c.wanted, c.shown, Glyphs::kUtf8), c.bytes) << c.what;
  }
}

TEST_F(Render, AsciiStandInsForTheTitleFrame) {
  ScreenImage wanted = Blank(1, 1);
  Write(wanted, 4, 1, U"╔═══╗");
  Write(wanted, 5, 1, U"║é  ║");
  Write(wanted, 6, 1, U"╚═══╝");
  VtScreen vt;
  vt.Apply(RenderFull(wanted, Glyphs::kAscii));
  EXPECT_EQ(vt.Row(4).substr(0, 5), "+===+");
  EXPECT_EQ(vt.Row(5).substr(0, 5), "|?  |");
  EXPECT_EQ(vt.Row(6).substr(0, 5), "+===+");
}

TEST_F(Render, FullFrameClearsAndDrawsEverything) {
  ScreenImage wanted = Blank(24, 53, true);
  Write(wanted, 2, 37, U" Rigwain");
  Write(wanted, 4, 1, U"╔" + std::u32string(78, U'═') + U"╗");
  Write(wanted, 25, 1, std::u32string(80, U'x'));  // the last cell of the screen too
  VtScreen vt;
  // Row 1 of the wanted image is blank, so a # left over from before would make Matches fail.
  vt.cells[0].fill(U'#');  // whatever the terminal showed before
  vt.Apply(RenderFull(wanted, Glyphs::kUtf8));
  EXPECT_EQ(vt.clears, 1);
  EXPECT_TRUE(vt.Matches(wanted)) << vt.Row(4);
  EXPECT_EQ(vt.row, 24);
  EXPECT_EQ(vt.col, 53);
  EXPECT_TRUE(vt.cursorVisible);
}

// Whatever two screens are, the diff brings a terminal showing the first to the second.
TEST_F(Render, DiffAlwaysReachesTheWantedScreen) {
  // A fixed seed repeats the same screens on each run, so a failing round can be found again by
  // its number.
  std::mt19937 random(2024);
  // Each of these has a glyph of its own in UTF-8; one shown as a question mark would never match
  // the wanted image.
  const std::u32string alphabet = U" .aZ═║╔é-";
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  ScreenImage shown = Blank(1, 1);
  VtScreen vt;
  vt.Apply(RenderFull(shown, Glyphs::kUtf8));
  for (int round = 0; round < 300; ++round) {
    ScreenImage wanted = shown;
    // About one round in four redraws much of the screen, the others change at most 39 cells. With
    // 0 changes the cursor alone may differ.
    const int changes = pick(4) == 0 ? 2000 : pick(40);
    for (int k = 0; k < changes; ++k) {
      wanted.cells[pick(kRows)][pick(kCols)] = alphabet[pick(static_cast<int>(alphabet.size()))];
    }
    wanted.cursorRow = 1 + pick(kRows);
    wanted.cursorCol = 1 + pick(kCols);
    wanted.cursorVisible = pick(2) == 0;
    vt.Apply(RenderDiff(wanted, shown, Glyphs::kUtf8));
    ASSERT_TRUE(vt.Matches(wanted)) << "round " << round;
    ASSERT_EQ(vt.row, wanted.cursorRow) << "round " << round;
    ASSERT_EQ(vt.col, wanted.cursorCol) << "round " << round;
    ASSERT_EQ(vt.cursorVisible, wanted.cursorVisible) << "round " << round;
    // The terminal is drawn in full just once, so the rounds build on each other and a cell missed
    // in one round cannot be covered up by a fresh start.
    shown = wanted;
  }
}

TEST_F(Render, TooSmallShowsOneLineAsking) {
  VtScreen vt;
  vt.Apply(RenderTooSmall());
  // The message is exactly 55 characters long; the rest of row 1 is not compared.
  EXPECT_EQ(vt.Row(1).substr(0, 55), "Please make this window at least 80 columns by 25 rows.");
  EXPECT_EQ(vt.Row(2), std::string(80, ' '));
  EXPECT_FALSE(vt.cursorVisible);
}

}  // namespace
}  // namespace rw
