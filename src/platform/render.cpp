#include "platform/render.h"

#include <cwchar>

#include "platform/utf8.h"

namespace rw {
namespace {

// Reset attributes, hide the cursor, home it and clear: the start of every full frame.
constexpr const char* kClearFrame = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

// The ASCII look of a box-drawing character: corners and joints '+', double horizontals '=',
// other horizontals '-', verticals '|'.
char BoxStandIn(char32_t c) {
  switch (c) {
    case U'═':
      return '=';
    case U'─':
    case U'━':
    case U'┄':
    case U'┅':
    case U'┈':
    case U'┉':
    case U'╌':
    case U'╍':
    case U'╴':
    case U'╶':
    case U'╸':
    case U'╺':
    case U'╼':
    case U'╾':
      return '-';
    case U'│':
    case U'┃':
    case U'║':
    case U'┆':
    case U'┇':
    case U'┊':
    case U'┋':
    case U'╎':
    case U'╏':
    case U'╵':
    case U'╷':
    case U'╹':
    case U'╻':
    case U'╽':
    case U'╿':
      return '|';
    case U'╱':
      return '/';
    case U'╲':
      return '\\';
    case U'╳':
      return 'X';
    default:
      return '+';
  }
}

std::string MoveTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The bytes that take the cursor from where it stands to (row, col): nothing when it is there,
// the unchanged cells in between when they are fewer bytes than a cursor move, else the move.
std::string MoveCursor(const ScreenImage& wanted, int atRow, int atCol, int row, int col,
                       Glyphs glyphs) {
  if (atRow == row && atCol == col) return {};
  std::string move = MoveTo(row, col);
  if (atRow != row || atCol > col) return move;
  std::string gap;
  for (int c = atCol; c < col && gap.size() < move.size(); ++c) {
    gap += CellGlyph(wanted.cells[row - 1][c - 1], glyphs);
  }
  return gap.size() < move.size() ? gap : move;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

char32_t CellOf(const ScreenImage& image, int row, int col) {
  return image.cells[row - 1][col - 1];
}

}  // namespace

std::string CellGlyph(char32_t c, Glyphs glyphs) {
  if (c < 0x20 || c == 0x7f) return "?";
  if (c < 0x7f) return std::string(1, static_cast<char>(c));
  if (glyphs == Glyphs::kAscii) {
    return std::string(1, c >= 0x2500 && c <= 0x257f ? BoxStandIn(c) : '?');
  }
  // Wide, combining and unprintable characters (C1 controls among them) would move the rest of
  // the row, or worse, be taken as a command by the terminal.
  if (c > 0x10ffff || wcwidth(static_cast<wchar_t>(c)) != 1) return "?";
  std::string out;
  AppendUtf8(out, c);
  return out;
}

std::string RenderDiff(const ScreenImage& wanted, const ScreenImage& shown, Glyphs glyphs) {
  std::string out;
  // Where the terminal's cursor stands; row 0 once it is unknown (after the last column the
  // terminal holds a pending wrap, and where the next character lands differs between them).
  int atRow = Clamp(shown.cursorRow, 1, kRows);
  int atCol = Clamp(shown.cursorCol, 1, kCols);
  bool cursorShown = shown.cursorVisible;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      if (CellOf(wanted, row, col) == CellOf(shown, row, col)) continue;
      if (cursorShown) {
        out += kHideCursor;  // no cursor flickering across the screen while it is drawn
        cursorShown = false;
      }
      out += MoveCursor(wanted, atRow, atCol, row, col, glyphs);
      out += CellGlyph(CellOf(wanted, row, col), glyphs);
      atRow = col == kCols ? 0 : row;
      atCol = col + 1;
    }
  }
  const int cursorRow = Clamp(wanted.cursorRow, 1, kRows);
  const int cursorCol = Clamp(wanted.cursorCol, 1, kCols);
  out += MoveCursor(wanted, atRow, atCol, cursorRow, cursorCol, glyphs);
  if (wanted.cursorVisible && !cursorShown) out += kShowCursor;
  if (!wanted.cursorVisible && cursorShown) out += kHideCursor;
  return out;
}

std::string RenderFull(const ScreenImage& wanted, Glyphs glyphs) {
  ScreenImage cleared;  // what the terminal shows right after the clear
  cleared.cursorRow = 1;
  cleared.cursorCol = 1;
  cleared.cursorVisible = false;
  return kClearFrame + RenderDiff(wanted, cleared, glyphs);
}

std::string RenderTooSmall() { return std::string(kClearFrame) + kTooSmallText; }

}  // namespace rw
