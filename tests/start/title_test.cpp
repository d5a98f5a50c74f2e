// The title screen: the frame and credit block in their exact cells, the letters inside their
// cells, and every double line joined to its neighbours so no outline is left open.
// RIGWAIN_SHOW_TITLE=1 prints the drawn screen.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "shell/console.h"
#include "start/startup.h"
#include "support/scripted.h"

namespace rw {
namespace {

using testing::Row;

constexpr int kLetterColumns[] = {3, 14, 25, 36, 47, 58, 69};
constexpr int kFirstLetterRow = 5;
constexpr int kLastLetterRow = 14;

enum Arm { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// The arms of a double-line box character; -1 for any other box-drawing character (single or
// mixed lines have no place on this screen), 0 for everything that is not box drawing.
int ArmsOf(char32_t c) {
  struct Line {
    char32_t glyph;
    int arms;
  };
  static const Line kDoubleLines[] = {
      {U'═', kLeft | kRight},
      {U'║', kUp | kDown},
      {U'╔', kDown | kRight},
      {U'╗', kDown | kLeft},
      {U'╚', kUp | kRight},
      {U'╝', kUp | kLeft},
      {U'╠', kUp | kDown | kRight},
      {U'╣', kUp | kDown | kLeft},
      {U'╦', kDown | kLeft | kRight},
      {U'╩', kUp | kLeft | kRight},
      {U'╬', kUp | kDown | kLeft | kRight},
  };
  for (const Line& line : kDoubleLines) {
    if (line.glyph == c) return line.arms;
  }
  return c >= 0x2500 && c <= 0x257F ? -1 : 0;
}

int ArmsAt(int row, int col) {
  if (row < 1 || row > 25 || col < 1 || col > 80) return 0;
  return ArmsOf(CellAt(row, col));
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The cells of `row` from `first` to `last` as UTF-8.
std::string Cells(int row, int first, int last) {
  std::string out;
  for (int col = first; col <= last; ++col) out += Utf8(CellAt(row, col));
  return out;
}

bool Blank(int row, int first, int last) {
  for (int col = first; col <= last; ++col) {
    if (CellAt(row, col) != U' ') return false;
  }
  return true;
}

class TitleTest : public testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    DrawTitle();
    if (std::getenv("RIGWAIN_SHOW_TITLE")) std::cout << ScreenDump();
  }
};

TEST_F(TitleTest, NameSitsAboveTheFrame) {
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), std::string(36, ' ') + " Rigwain");
  EXPECT_EQ(Row(3), "");
}

TEST_F(TitleTest, FrameFillsRowsFourToFifteenWithItsOpening) {
  EXPECT_EQ(RowText(4), "╔" + Repeat("═", 78) + "╗");
  for (int row = kFirstLetterRow; row <= kLastLetterRow; ++row) {
    EXPECT_EQ(CellAt(row, 1), U'║') << "row " << row;
    EXPECT_EQ(CellAt(row, 80), U'║') << "row " << row;
  }
  EXPECT_EQ(RowText(15), "╚" + Repeat("═", 37) + "╗  ╔" + Repeat("═", 37) + "╝");
  EXPECT_TRUE(Blank(15, 40, 41));
}

// Each credit row: where it starts, how wide it is, what closes it at either end.
struct CreditRow {
  int row;
  int col;
  int width;
  std::string left;
  std::string right;
};

TEST_F(TitleTest, CreditBlockHangsFromTheOpening) {
  EXPECT_EQ(Row(16), std::string(30, ' ') + "╔═══════╝by╚═══════╗");
  EXPECT_EQ(Row(20), std::string(28, ' ') + "╚" + Repeat("═", 22) + "╝");
  const std::vector<CreditRow> rows = {
      {17, 31, 20, "║", "║"},
      {18, 29, 24, "╔═╝", "╚═╗"},
      {19, 29, 24, "║", "║"},
  };
  for (const CreditRow& credit : rows) {
    SCOPED_TRACE("row " + std::to_string(credit.row));
    const int last = credit.col + credit.width - 1;
    const int ends = credit.row == 18 ? 3 : 1;
    EXPECT_TRUE(Blank(credit.row, 1, credit.col - 1));
    EXPECT_TRUE(Blank(credit.row, last + 1, 80));
    EXPECT_EQ(Cells(credit.row, credit.col, credit.col + ends - 1), credit.left);
    EXPECT_EQ(Cells(credit.row, last - ends + 1, last), credit.right);
    // The text between the ends: ours, plain, and centred to within one column.
    const int first = credit.col + ends;
    const int end = last - ends;
    int lead = 0;
    while (first + lead <= end && CellAt(credit.row, first + lead) == U' ') ++lead;
    int trail = 0;
    while (end - trail >= first && CellAt(credit.row, end - trail) == U' ') ++trail;
    EXPECT_LT(lead + trail, end - first + 1) << "no credit text";
    EXPECT_LE(std::abs(lead - trail), 1) << "credit text off centre";
    for (int col = first; col <= end; ++col) {
      EXPECT_EQ(ArmsOf(CellAt(credit.row, col)), 0) << "line drawing inside the text, col " << col;
    }
  }
}

TEST_F(TitleTest, LettersKeepToTheirCells) {
  for (int row = kFirstLetterRow; row <= kLastLetterRow; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // The margins inside the frame and the separator columns between the cells.
    EXPECT_EQ(CellAt(row, 2), U' ');
    for (int left : kLetterColumns) EXPECT_EQ(CellAt(row, left + 10), U' ') << "col " << left + 10;
    // Letters are drawn in double lines only, nothing else.
    for (int col = 2; col <= 79; ++col) {
      const char32_t c = CellAt(row, col);
      EXPECT_TRUE(c == U' ' || ArmsOf(c) > 0) << "col " << col << ": " << Utf8(c);
    }
  }
  // Every letter stands the full height of its cell.
  for (int left : kLetterColumns) {
    EXPECT_FALSE(Blank(kFirstLetterRow, left, left + 9)) << "cell at col " << left;
    EXPECT_FALSE(Blank(kLastLetterRow, left, left + 9)) << "cell at col " << left;
  }
}

// Every arm of every double line meets a neighbour reaching back, and no line runs into a
// blank or a letter of text: all outlines, frame and credit block included, are closed.
TEST_F(TitleTest, EveryOutlineIsClosed) {
  struct Direction {
    Arm arm;
    Arm opposite;
    int dRow;
    int dCol;
    const char* name;
  };
  const Direction directions[] = {{kUp, kDown, -1, 0, "up"},
                                  {kDown, kUp, 1, 0, "down"},
                                  {kLeft, kRight, 0, -1, "left"},
                                  {kRight, kLeft, 0, 1, "right"}};
  std::string broken;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const int arms = ArmsAt(row, col);
      if (arms < 0) {
        broken += "row " + std::to_string(row) + " col " + std::to_string(col) + ": " +
                  Utf8(CellAt(row, col)) + " is not a double line\n";
        continue;
      }
      for (const Direction& d : directions) {
        if (!(arms & d.arm)) continue;
        const int next = ArmsAt(row + d.dRow, col + d.dCol);
        if (next > 0 && (next & d.opposite)) continue;
        broken += "row " + std::to_string(row) + " col " + std::to_string(col) + ": " +
                  Utf8(CellAt(row, col)) + " points " + d.name + " at nothing\n";
      }
    }
  }
  EXPECT_EQ(broken, "");
}

// The letters, frame and credits never end a line: the cursor moves of the vertical runs
// count nothing, every drawn cell since the name's line end counts, and the last piece leaves
// the cursor just behind the credit block's bottom edge with nothing scrolled.
TEST_F(TitleTest, DrawingStaysOnOneChannelLine) {
  int drawn = 0;
  for (int row = 4; row <= 20; ++row) {
    for (int col = 1; col <= 80; ++col) drawn += CellAt(row, col) != U' ';
  }
  EXPECT_GE(ChannelColumn(), drawn);
  EXPECT_EQ(CursorRow(), 20);
  EXPECT_EQ(CursorCol(), 53);
  for (int row = 21; row <= 25; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
}

}  // namespace
}  // namespace rw
