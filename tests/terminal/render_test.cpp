/*
 * Checks the renderer that turns a wanted screen, and the one a terminal already shows, into the
 * bytes to send. Small cases compare those bytes exactly. The others feed them to a model terminal
 * and compare its cells and cursor with the picture asked for. A random walk does this over
 * hundreds of screens, each diffed against the one before. Recorded game play is replayed the same
 * way, and its byte count is also held against a computed lower bound. Rows and columns count from
 * 1 as in the escape sequences, while the cell arrays count from 0.
 */
#include "terminal/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/machine.h"
#include "start/startup.h"
#include "support/scripted.h"
#include "terminal/flush_replay.h"
#include "terminal/vt_screen.h"

namespace rw {
namespace {

using testing::FewestBytes;
using testing::ScriptedHost;
using testing::VtScreen;

// A fatal failure in SetUp keeps the test body from running, so a machine without the C.UTF-8
// locale reports that rather than a list of wrong glyphs.
class Render : public ::testing::Test {
 protected:
  // The character widths come from the locale, as they do in the game.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
};

// Takes row and col from 1 and does not wrap or check bounds, so the text must end by column 80.
// Blanks in the text overwrite what was there.
void Write(ScreenImage& image, int row, int col, std::u32string_view text) {
  for (char32_t c : text) image.cells[row - 1][col++ - 1] = c;
}

// The result is UTF-8, so its length equals the 80 columns only while the row is plain ASCII.
std::string RowOf(const ScreenImage& image, int row) {
  std::string text;
  for (char32_t c : image.cells[row - 1]) AppendUtf8(text, c);
  return text;
}

// The screen as a terminal shows it: stand-ins where the glyphs have none.
ScreenImage AsShown(ScreenImage image, Glyphs glyphs) {
  // A one-byte glyph replaces the cell and a longer one leaves it alone: U'═' becomes '=' with the
  // ASCII glyphs, but keeps its value with the UTF-8 ones, where its glyph is three bytes.
  for (auto& row : image.cells) {
    for (char32_t& c : row) {
      const std::string glyph = CellGlyph(c, glyphs);
      if (glyph.size() == 1) c = static_cast<unsigned char>(glyph[0]);
    }
  }
  return image;
}

// The cursor is hidden unless asked for, so a case built on two such screens expects no cursor
// switching in its bytes.
ScreenImage Blank(int cursorRow = 1, int cursorCol = 1, bool visible = false) {
  ScreenImage image;
  image.cursorRow = cursorRow;
  image.cursorCol = cursorCol;
  image.cursorVisible = visible;
  return image;
}

TEST_F(Render, CellGlyphs) {
  struct Case {
    char32_t cell;
    std::string utf8;
    std::string ascii;
  };
  // Control characters must turn into '?' in both glyph sets, or a cell could act as a command to
  // the terminal. 0x110000 is one past the last Unicode code point.
  const std::vector<Case> cases = {
      {U'A', "A", "A"},
      {U' ', " ", " "},
      {U'╔', "╔", "/"},
      {U'╗', "╗", "\\"},
      {U'╚', "╚", "\\"},
      {U'╝', "╝", "/"},
      {U'╬', "╬", "+"},
      {U'╠', "╠", "+"},
      {U'┌', "┌", "/"},
      {U'┘', "┘", "/"},
      {U'╮', "╮", "\\"},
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
    // The wanted cursor stands at column 11, just where drawing X at column 10 leaves it, so no
    // closing move is due. The next cases place it the same way.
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
    // Two blanks cost two bytes, while a jump to column 13 would take the five of ESC [13G.
    ScreenImage wanted = Blank(5, 14);
    Write(wanted, 5, 10, U"X");
    Write(wanted, 5, 13, U"Y");
    cases.push_back(
        {"a short gap is sent again rather than jumped", Blank(1, 1), wanted, "\x1b[5;10HX  Y"});
  }
  {
    // Here 29 blanks lie between X and Y, so the five-byte jump to column 40 is cheaper.
    ScreenImage wanted = Blank(5, 41);
    Write(wanted, 5, 10, U"X");
    Write(wanted, 5, 40, U"Y");
    cases.push_back({"a long gap is jumped", Blank(1, 1), wanted, "\x1b[5;10HX\x1b[40GY"});
  }
  {
    // After a character in column 80 a terminal may hold the cursor there with a wrap pending, so
    // a relative move would start from an uncertain place. Row 4 is therefore addressed outright.
    ScreenImage wanted = Blank(4, 2);
    Write(wanted, 3, 80, U"X");
    Write(wanted, 4, 1, U"Y");
    cases.push_back(
        {"after the last column the cursor is placed again", Blank(3, 80), wanted, "X\x1b[4HY"});
  }
  {
    // The line feed alone is enough to go down, as the cursor is already in column 1.
    ScreenImage wanted = Blank(1, 1);
    Write(wanted, 2, 1, U"═");
    cases.push_back({"box drawing in UTF-8, cursor put back", Blank(1, 1), wanted, "\n═\x1b[H"});
  }
  cases.push_back({"the cursor alone moves without hiding", Blank(1, 1, true), Blank(10, 5, true),
                   "\x1b[10;5H"});
  cases.push_back({"the cursor is switched on", Blank(3, 3), Blank(3, 3, true), "\x1b[?25h"});
  cases.push_back({"the cursor is switched off", Blank(3, 3, true), Blank(3, 3), "\x1b[?25l"});
  {
    ScreenImage wanted = Blank(7, 4, true);
    Write(wanted, 7, 1, U"? 7");
    ScreenImage shown = Blank(9, 1, true);
    cases.push_back({"a visible cursor is hidden while cells are drawn", shown, wanted,
                     "\x1b[?25l\x1b[7H? 7\x1b[?25h"});
  }
  {
    // Writing the blank at column 2 takes one byte and also carries the cursor to column 3, where
    // it is wanted.
    ScreenImage wanted = Blank(7, 3, true);
    Write(wanted, 7, 1, U"?");
    ScreenImage shown = Blank(7, 1, true);
    cases.push_back(
        {"the cursor steps over a blank rather than jumping, and stays on", shown, wanted, "? "});
  }
  {
    ScreenImage shown = Blank(9, 45, true);
    Write(shown, 9, 43, U"? ");
    ScreenImage wanted = shown;
    Write(wanted, 9, 45, U"6");
    wanted.cursorCol = 46;
    cases.push_back({"a typed digit is only its echo", shown, wanted, "6"});
    // The three screens form a chain: "? ", then "6", then "65" with the cursor at column 47.
    // Backspace goes back to 46, blanks the 5, which moves the cursor on to 47, and steps back
    // again. Esc does the same over two cells, ending at 45.
    ScreenImage typed = wanted;
    Write(typed, 9, 46, U"5");
    typed.cursorCol = 47;
    cases.push_back({"Backspace steps back over the blank it leaves", typed, wanted, "\b \b"});
    cases.push_back({"Esc takes the line back the same way", typed, shown, "\b\b  \b\b"});
  }
  {
    // The first nine characters, "Time: 12 ", agree, so the cursor skips them. "Noon" leaves four
    // old letters of "Midnight", and the three bytes of ESC [K beat four blanks.
    ScreenImage shown = Blank(3, 1);
    Write(shown, 3, 1, U"Time: 12 Midnight");
    ScreenImage wanted = Blank(4, 1);
    Write(wanted, 3, 1, U"Time: 12 Noon");
    cases.push_back({"a line's tail is erased where it stays blank to the end", shown, wanted,
                     "\x1b[9CNoon\x1b[K\n\r"});
    // The case above holds its own copies, so both screens can be changed here. Erasing to the end
    // of the line would now take the x at column 70 too, so the four blanks are written.
    Write(shown, 3, 70, U"x");
    Write(wanted, 3, 70, U"x");
    cases.push_back(
        {"not where the line goes on after the blanks", shown, wanted, "\x1b[9CNoon    \n\r"});
  }
  {
    ScreenImage shown = Blank(20, 1, true);
    for (int row = 2; row <= 19; ++row) Write(shown, row, 2, U"A page of the instructions.");
    ScreenImage wanted = Blank(2, 1, true);
    // The text begins with a blank, so the first cell to draw after the erase is the D at column
    // 13.
    Write(wanted, 1, 12, U" Day: Monday");
    cases.push_back({"a screen mostly wiped is erased, the cursor placed outright after", shown,
                     wanted, "\x1b[?25l\x1b[2J\x1b[1;13HDay: Monday\n\r\x1b[?25h"});
    cases.push_back({"erased and the cursor moved once: it stays on", shown, Blank(1, 1, true),
                     "\x1b[2J\x1b[H"});
  }
  for (const Case& c : cases) {
    // RenderDiff takes the wanted screen first, the reverse of the order in the table.
    EXPECT_EQ(RenderDiff(c.wanted, c.shown, Glyphs::kUtf8), c.bytes) << c.what;
  }
}

// Corners as slants: a frame with rounded corners, and the title's staircases as diagonals.
TEST_F(Render, AsciiStandInsForTheTitleFrame) {
  ScreenImage wanted = Blank(1, 1);
  Write(wanted, 4, 1, U"╔═══╗ ╚╗╚╗   ╔╗");
  Write(wanted, 5, 1, U"║é  ║  ╚╗╚╗ ╔╝╚╗");
  Write(wanted, 6, 1, U"╚═══╝ ╔╝╔╝");
  VtScreen vt;
  vt.Apply(RenderFull(wanted, Glyphs::kAscii));
  EXPECT_EQ(vt.Row(4).substr(0, 16), "/===\\ \\\\\\\\   /\\ ");
  EXPECT_EQ(vt.Row(5).substr(0, 16), "|?  |  \\\\\\\\ //\\\\");
  EXPECT_EQ(vt.Row(6).substr(0, 16), "\\===/ ////      ");
}

TEST_F(Render, FullFrameClearsAndDrawsEverything) {
  ScreenImage wanted = Blank(24, 53, true);
  Write(wanted, 2, 37, U" Rigwain");
  Write(wanted, 4, 1, U"╔" + std::u32string(78, U'═') + U"╗");
  Write(wanted, 25, 1, std::u32string(80, U'x'));  // the last cell of the screen too
  VtScreen vt;
  // Row 1 is blank in the wanted screen, so these marks go only if the full frame really clears
  // the terminal.
  vt.cells[0].fill(U'#');  // whatever the terminal showed before
  vt.Apply(RenderFull(wanted, Glyphs::kUtf8));
  EXPECT_EQ(vt.clears, 1);
  // A scroll caused by filling the last cell would push the rows up and fail this match.
  EXPECT_TRUE(vt.Matches(wanted)) << vt.Row(4);
  EXPECT_EQ(vt.row, 24);
  EXPECT_EQ(vt.col, 53);
  EXPECT_TRUE(vt.cursorVisible);
}

// Whatever two screens are, the diff brings a terminal showing the first to the second: a few
// cells or every one changed, lines cut short, the screen wiped but for a few cells.
TEST_F(Render, DiffAlwaysReachesTheWantedScreen) {
  for (Glyphs glyphs : {Glyphs::kUtf8, Glyphs::kAscii}) {
    // The seed is fixed and set anew for each glyph set, so both go through the same screens and a
    // failing round can be repeated.
    std::mt19937 random(2024);
    const std::u32string alphabet = U" .aZ═║╔é-";
    // Gives 0 to n - 1. The plain remainder yields the same numbers with every standard library,
    // which uniform_int_distribution does not promise.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    ScreenImage shown = Blank(1, 1);
    VtScreen vt;
    vt.Apply(RenderFull(shown, glyphs));
    for (int round = 0; round < 300; ++round) {
      ScreenImage wanted = shown;
      if (pick(6) == 0) wanted.Clear();
      // One round in three blanks up to seven line tails, from a random column on, to bring out
      // erasing to the end of a line.
      for (int cut = pick(3) == 0 ? pick(8) : 0; cut > 0; --cut) {
        auto& line = wanted.cells[pick(kRows)];
        std::fill(line.begin() + pick(kCols), line.end(), U' ');
      }
      // 2000 is the number of cells, 25 by 80, but cells are picked with repeats, so some keep
      // their old content even then.
      const int changes = pick(4) == 0 ? 2000 : pick(40);
      for (int k = 0; k < changes; ++k) {
        wanted.cells[pick(kRows)][pick(kCols)] = alphabet[pick(static_cast<int>(alphabet.size()))];
      }
      wanted.cursorRow = 1 + pick(kRows);
      wanted.cursorCol = 1 + pick(kCols);
      wanted.cursorVisible = pick(2) == 0;
      vt.Apply(RenderDiff(wanted, shown, glyphs));
      ASSERT_TRUE(vt.Matches(AsShown(wanted, glyphs))) << "round " << round;
      ASSERT_EQ(vt.row, wanted.cursorRow) << "round " << round;
      ASSERT_EQ(vt.col, wanted.cursorCol) << "round " << round;
      ASSERT_EQ(vt.cursorVisible, wanted.cursorVisible) << "round " << round;
      shown = wanted;
    }
    EXPECT_EQ(vt.scrolls, 0);
  }
}

TEST_F(Render, TooSmallShowsOneLineAsking) {
  VtScreen vt;
  vt.Apply(RenderTooSmall());
  EXPECT_EQ(vt.Row(1).substr(0, 55), "Please make this window at least 80 columns by 25 rows.");
  EXPECT_EQ(vt.Row(2), std::string(80, ' '));
  EXPECT_FALSE(vt.cursorVisible);
}

// Every screen the game presents, in order.
class FrameRecorder : public ScriptedHost {
 public:
  // Full copies, since each frame is later compared with the one before it.
  std::vector<ScreenImage> frames;
  void Present(const ScreenImage& screen) override {
    ScriptedHost::Present(screen);
    frames.push_back(screen);
  }
};

// The screens of real play sent through the renderer, as the terminal host sends them.
class FlushesOfPlay : public testing::GameTest {
 protected:
  FrameRecorder recorder;

  void SetUp() override {
    GameTest::SetUp();
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    UseHost(recorder);
  }

  struct Bytes {
    size_t sent = 0;
    size_t fewest = 0;
  };

  // The frames from `first` on, onto a model terminal showing the frame before (from 0: a
  // terminal in an unknown state, drawn in full). Every frame must arrive whole, and none may
  // cost less than the fewest bytes: that would be a frame the search missed.
  Bytes Replay(size_t first, Glyphs glyphs) {
    const std::vector<ScreenImage>& frames = recorder.frames;
    Bytes total;
    VtScreen vt;
    // The frame before the first is drawn to set up the model, but its bytes are not counted.
    if (first > 0) vt.Apply(RenderFull(frames[first - 1], glyphs));
    for (size_t i = first; i < frames.size(); ++i) {
      const std::string bytes =
          i == 0 ? RenderFull(frames[i], glyphs) : RenderDiff(frames[i], frames[i - 1], glyphs);
      vt.Apply(bytes);
      const FewestBytes fewest(frames[i], glyphs);
      // The bound must start from the same state as the bytes above: an unknown terminal for frame
      // 0, the previous frame otherwise.
      const size_t bound = i == 0 ? fewest.FromUnknown() : fewest.From(frames[i - 1]);
      EXPECT_LE(bound, bytes.size()) << "frame " << i;
      EXPECT_TRUE(vt.Matches(AsShown(frames[i], glyphs))) << "frame " << i;
      EXPECT_EQ(vt.row, frames[i].cursorRow) << "frame " << i;
      EXPECT_EQ(vt.col, frames[i].cursorCol) << "frame " << i;
      EXPECT_EQ(vt.cursorVisible, frames[i].cursorVisible) << "frame " << i;
      EXPECT_EQ(vt.scrolls, 0) << "frame " << i;
      total.sent += bytes.size();
      total.fewest += bound;
    }
    return total;
  }
};

TEST_F(FlushesOfPlay, FromStartToTheRouteChoiceLittleMoreThanTheFewestBytesAreSent) {
  // A first game: no player chosen yet, the instructions read through once with our own notes.
  std::ifstream notes(RIGWAIN_SOURCE_DIR "/data/rigwain.txt", std::ios::binary);
  recorder.files["rigwain.txt"] = std::string(std::istreambuf_iterator<char>(notes), {});
  recorder.Type("1y");                        // the first player, heard
  recorder.Type("y" + std::string(10, ' '));  // nine pages and the notes
  recorder.Type("n1");                        // not again; oranges
  recorder.TypeLine("40000");
  recorder.Type("n");  // no new tires
  ASSERT_EQ(Run([] { StartUp(); }), testing::Ending::kOutOfKeys);
  ASSERT_EQ(testing::Row(11), "     Which route do you choose ( N, M or S )");
  for (Glyphs glyphs : {Glyphs::kUtf8, Glyphs::kAscii}) {
    const Bytes bytes = Replay(0, glyphs);
    // Allows a tenth more than the bound in whole numbers: for a bound of 1000 bytes, up to 1100
    // may be sent.
    EXPECT_LE(bytes.sent * 10, bytes.fewest * 11) << bytes.sent << " against " << bytes.fewest;
  }
}

TEST_F(FlushesOfPlay, ADrivingHourSendsLittleMoreThanTheFewestBytes) {
  testing::ReadyForPlay();
  ShowCursor(true);
  recorder.TypeLine("70");
  testing::PlayDashboardHour({});
  // The index of the last frame of the first hour. The replay starts one after it, so only the
  // second hour is measured.
  const size_t before = recorder.frames.size() - 1;
  recorder.TypeLine("65");
  testing::PlayDashboardHour(
      {.elapsedHours = 2, .fuelGauge = 151, .speed = 65, .odometer = 135, .milesToGo = 2715});
  // The road sound, the clock's pause, the question, the two digits typed.
  ASSERT_EQ(recorder.frames.size() - before - 1, 5u);
  // The second new frame. The reference points into the vector, so it holds only while no further
  // frame is presented.
  const ScreenImage& clock = recorder.frames[before + 2];
  EXPECT_EQ(RowOf(clock, 1), std::string(11, ' ') + " Day: Monday" + std::string(24, ' ') +
                                 "Time:  10 A M" + std::string(20, ' '));
  for (int row = 2; row <= kRows; ++row) EXPECT_EQ(RowOf(clock, row), std::string(80, ' '));
  EXPECT_EQ(testing::Row(2).substr(35), "Speed:  65");
  EXPECT_EQ(testing::Row(3).substr(29), "Miles to go:  2715");
  EXPECT_EQ(testing::Row(9).substr(40), "  ? 65");
  const Bytes bytes = Replay(before + 1, Glyphs::kUtf8);
  EXPECT_LE(bytes.sent * 10, bytes.fewest * 11) << bytes.sent << " against " << bytes.fewest;
}

}  // namespace
}  // namespace rw
