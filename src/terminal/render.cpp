#include "terminal/render.h"

#include <cwchar>
#include <string>

#include "platform/utf8.h"

namespace rw {
namespace {

// Reset attributes, hide the cursor, home it and clear: the start of every full frame.
constexpr const char* kClearFrame = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
// Erases the whole screen. Terminals differ in where it leaves the cursor, so the home comes
// first or the next placement is an outright one.
constexpr const char* kEraseScreen = "\x1b[2J";
constexpr const char* kHome = "\x1b[H";
// Erases from the cursor to the end of its line; the cursor stays.
constexpr const char* kEraseToLineEnd = "\x1b[K";

// The ASCII look of a box-drawing character. A corner is drawn as the slant it turns through
// ('/' where its lines go right and down or left and up, a backslash where they go left and
// down or right and up), so a frame gets rounded corners and the title's staircases of corners
// read as the diagonal strokes they draw, where '+' everywhere gave clusters of crosses.
// Joints and crosses '+', double horizontals '=', other horizontals '-', verticals '|'.
char BoxStandIn(char32_t c) {
  if ((c >= U'┌' && c <= U'┏') || (c >= U'╒' && c <= U'╔') || c == U'╭' ||  // right, down
      (c >= U'┘' && c <= U'┛') || (c >= U'╛' && c <= U'╝') || c == U'╯') {  // left, up
    return '/';
  }
  if ((c >= U'┐' && c <= U'┓') || (c >= U'╕' && c <= U'╗') || c == U'╮' ||  // left, down
      (c >= U'└' && c <= U'┗') || (c >= U'╘' && c <= U'╚') || c == U'╰') {  // right, up
    return '\\';
  }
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

// The bytes that show one cell, added to `out`: see CellGlyph.
void AppendGlyph(std::string& out, char32_t c, Glyphs glyphs) {
  if (c < 0x20 || c == 0x7f) {
    out += '?';
  } else if (c < 0x7f) {
    out += static_cast<char>(c);
  } else if (glyphs == Glyphs::kAscii) {
    out += c >= 0x2500 && c <= 0x257f ? BoxStandIn(c) : '?';
  } else if (c > 0x10ffff || wcwidth(static_cast<wchar_t>(c)) != 1) {
    // Wide, combining and unprintable characters (C1 controls among them) would move the rest
    // of the row, or worse, be taken as a command by the terminal.
    out += '?';
  } else {
    AppendUtf8(out, c);
  }
}

// Where the terminal's cursor stands. Row 0 once it is unknown: after the last column the
// terminal holds a pending wrap, and where the next character lands differs between them.
struct Spot {
  int row;
  int col;
};
constexpr Spot kUnknown{0, 0};

bool Same(Spot a, Spot b) { return a.row != 0 && a.row == b.row && a.col == b.col; }

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// ESC [ n and the final byte, the count left out when it is 1.
std::string Steps(int n, char final) {
  return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
}

// The cursor put in place, the numbers left out where the terminal takes 1 for them.
std::string PlaceAt(Spot to) {
  if (to.col == 1) return to.row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(to.row) + "H";
  return "\x1b[" + std::to_string(to.row) + ";" + std::to_string(to.col) + "H";
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// Bytes on their way to the terminal, where they leave its cursor, and whether the cursor was
// seen to jump: moved by anything but writing and backspacing, and then drawn with.
struct Pen {
  std::string bytes;
  Spot at;
  bool jumped = false;  // since the last cell drawn
  bool jumpedToDraw = false;

  void Move(std::string move, Spot to) {
    if (move.find_first_of("\x1b\r\n") != std::string::npos) jumped = true;
    bytes += move;
    at = to;
  }
  // Marks what was just added to the bytes as drawing: cells or an erase.
  void Drew(Spot after) {
    jumpedToDraw = jumpedToDraw || jumped;
    jumped = false;
    at = after;
  }
  // The same place and state with no bytes yet: a trial to weigh against another.
  Pen Fork() const { return Pen{{}, at, jumped, false}; }
  void Take(const Pen& trial) {
    bytes += trial.bytes;
    at = trial.at;
    jumped = trial.jumped;
    jumpedToDraw = jumpedToDraw || trial.jumpedToDraw;
  }
};

// The bytes for the cells of `wanted` that a terminal showing `shown` lacks, and for the
// cursor's place; its visibility is left to the caller. Rows are drawn top to bottom, each left
// to right. A line's tail is erased rather than blanked where that is shorter and the line stays
// blank to its end; the cursor takes the shortest of the placements, steps, carriage return,
// line feed and backspace, or steps over cells by writing them again.
class Painter {
 public:
  Painter(const ScreenImage& wanted, const ScreenImage& shown, Glyphs glyphs, Spot at)
      : wanted_(wanted), shown_(shown), glyphs_(glyphs) {
    pen_.at = at;
  }

  // Every row, then the cursor put in its place.
  const Pen& Paint() {
    for (int row = 1; row <= kRows; ++row) PaintRow(row);
    const Spot cursor{Clamp(wanted_.cursorRow, 1, kRows), Clamp(wanted_.cursorCol, 1, kCols)};
    pen_.Move(MoveTo(pen_.at, cursor), cursor);
    return pen_;
  }

 private:
  char32_t Wanted(int row, int col) const { return wanted_.cells[row - 1][col - 1]; }

  void PaintRow(int row) {
    int changed[kCols];
    int count = 0;
    for (int col = 1; col <= kCols; ++col) {
      if (Wanted(row, col) != shown_.cells[row - 1][col - 1]) changed[count++] = col;
    }
    if (count == 0) return;
    int blankFrom = kCols + 1;  // where the wanted row is blank to its end
    while (blankFrom > 1 && Wanted(row, blankFrom - 1) == U' ') --blankFrom;
    int firstInTail = 0;
    while (firstInTail < count && changed[firstInTail] < blankFrom) ++firstInTail;

    for (int i = 0; i < firstInTail; ++i) Write(pen_, row, changed[i]);
    if (firstInTail == count) return;
    // The blank tail: its cells written, or erased from where the cursor already stands when
    // that is inside it, else from its first cell to change.
    Pen erased = pen_.Fork();
    Spot from{row, changed[firstInTail]};
    if (erased.at.row == row && erased.at.col >= blankFrom && erased.at.col < from.col) {
      from = erased.at;
    }
    erased.Move(MoveTo(erased.at, from), from);
    erased.bytes += kEraseToLineEnd;
    erased.Drew(from);
    // Written out, the tail takes a byte a cell at least.
    if (static_cast<size_t>(count - firstInTail) > erased.bytes.size()) {
      pen_.Take(erased);
      return;
    }
    Pen written = pen_.Fork();
    for (int i = firstInTail; i < count; ++i) Write(written, row, changed[i]);
    pen_.Take(erased.bytes.size() < written.bytes.size() ? erased : written);
  }

  void Write(Pen& pen, int row, int col) const {
    pen.Move(MoveTo(pen.at, Spot{row, col}), Spot{row, col});
    AppendGlyph(pen.bytes, Wanted(row, col), glyphs_);
    pen.Drew(col == kCols ? kUnknown : Spot{row, col + 1});
  }

  // The wanted cells from `from` up to `to` written again, or something longer than `limit`
  // once they grow past it. Never the last column, so the cursor's place stays known.
  std::string Again(int row, int from, int to, size_t limit) const {
    std::string cells;
    for (int col = from; col < to && cells.size() <= limit; ++col) {
      AppendGlyph(cells, Wanted(row, col), glyphs_);
    }
    return cells;
  }

  // Along a row from one known column to another.
  std::string Across(int row, int from, int to) const {
    if (from == to) return {};
    std::string best = Steps(to, 'G');
    if (to > from) {
      KeepShorter(best, Steps(to - from, 'C'));
      KeepShorter(best, Again(row, from, to, best.size()));
    } else {
      KeepShorter(best, Steps(from - to, 'D'));
      KeepShorter(best, std::string(static_cast<size_t>(from - to), '\b'));
    }
    if (best.size() > 1) {
      std::string home = "\r";
      if (to > 1) {
        std::string along = Steps(to - 1, 'C');
        KeepShorter(along, Again(row, 1, to, along.size()));
        home += along;
      }
      KeepShorter(best, std::move(home));
    }
    return best;
  }

  // Up or down a column. A line feed never leaves the last row here, so nothing scrolls.
  static std::string UpOrDown(int from, int to) {
    if (from == to) return {};
    std::string best = Steps(to, 'd');
    if (to < from) {
      KeepShorter(best, Steps(from - to, 'A'));
    } else {
      KeepShorter(best, Steps(to - from, 'B'));
      KeepShorter(best, std::string(static_cast<size_t>(to - from), '\n'));
    }
    return best;
  }

  std::string MoveTo(Spot from, Spot to) const {
    if (Same(from, to)) return {};
    // A short step right, the gap between two words: writing it again is at most as long as
    // the shortest sequence (3 bytes), and it is the most common move by far.
    if (from.row == to.row && to.col > from.col && to.col - from.col <= 3) {
      std::string again = Again(to.row, from.col, to.col, 3);
      if (again.size() <= 3) return again;
    }
    std::string best = PlaceAt(to);
    if (from.row == 0) return best;
    const std::string vertical = UpOrDown(from.row, to.row);
    KeepShorter(best, vertical + Across(to.row, from.col, to.col));
    KeepShorter(best, Across(from.row, from.col, to.col) + vertical);
    return best;
  }

  const ScreenImage& wanted_;
  const ScreenImage& shown_;
  Glyphs glyphs_;
  Pen pen_;
};

// A frame with the cursor hidden around it where the player would see the cursor jump about
// the screen while cells are drawn. A visible cursor stays on while a run is written where it
// stands or stepped back over (a typed key's echo, a Backspace), and when it only moves once
// the drawing is done.
std::string WithCursor(const std::string& prefix, const Pen& pen, bool shownVisible,
                       bool wantedVisible) {
  const bool steady = !pen.jumpedToDraw;
  const bool hideFirst = shownVisible && (!wantedVisible || !steady);
  std::string out = hideFirst ? kHideCursor : "";
  out += prefix;
  out += pen.bytes;
  if (wantedVisible && (hideFirst || !shownVisible)) out += kShowCursor;
  return out;
}

// Erasing the screen can only pay where it would wipe something, and where the wanted cells
// alone (a byte each at least) and the erase come to less than the diff.
bool WorthErasing(const ScreenImage& wanted, const ScreenImage& shown, size_t diffBytes) {
  const size_t eraseBytes = std::char_traits<char>::length(kEraseScreen);
  if (diffBytes <= eraseBytes) return false;
  size_t wantedCells = 0;
  bool wipes = false;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const bool blank = wanted.cells[row][col] == U' ';
      if (!blank) ++wantedCells;
      if (blank && shown.cells[row][col] != U' ') wipes = true;
    }
  }
  return wipes && eraseBytes + wantedCells < diffBytes;
}

}  // namespace

std::string CellGlyph(char32_t c, Glyphs glyphs) {
  std::string out;
  AppendGlyph(out, c, glyphs);
  return out;
}

std::string RenderDiff(const ScreenImage& wanted, const ScreenImage& shown, Glyphs glyphs) {
  const Spot at{Clamp(shown.cursorRow, 1, kRows), Clamp(shown.cursorCol, 1, kCols)};
  Painter changes(wanted, shown, glyphs, at);
  std::string best = WithCursor({}, changes.Paint(), shown.cursorVisible, wanted.cursorVisible);
  if (WorthErasing(wanted, shown, best.size())) {
    static const ScreenImage erased;  // what the terminal shows right after the erase
    Painter placed(wanted, erased, glyphs, kUnknown);
    KeepShorter(
        best, WithCursor(kEraseScreen, placed.Paint(), shown.cursorVisible, wanted.cursorVisible));
    Painter homed(wanted, erased, glyphs, Spot{1, 1});
    Pen afterHome;
    afterHome.Move(kHome, Spot{1, 1});
    afterHome.bytes += kEraseScreen;
    afterHome.Drew(Spot{1, 1});
    afterHome.Take(homed.Paint());
    KeepShorter(best, WithCursor({}, afterHome, shown.cursorVisible, wanted.cursorVisible));
  }
  return best;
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
