#include "shell/console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/utf8.h"
#include "shell/pc_charset.h"

// Texts here are built by appending, never by prepending in place (`"." + text`, an insert at
// 0, a literal assigned over a longer text): for those g++ 12 at -O3 warns falsely, from inside
// std::string, that the copy may overlap (-Wrestrict), and a packager reads the warnings as ours.

namespace rw {
namespace {

ScreenImage gScreen;
// Locate, Cls and a wrap at the right edge leave this alone, so it can differ from the cursor's
// column and even pass 80. Only NewLine and OpenChannel set it back to 0.
int gChannelColumn = 0;

constexpr char32_t kCursorDown = 31;
constexpr char32_t kCursorLeft = 29;

void ScrollUp() {
  for (int r = 0; r + 1 < kRows; ++r) {
    gScreen.cells[r] = gScreen.cells[r + 1];
    gScreen.rowWrittenAt[r] = gScreen.rowWrittenAt[r + 1];
  }
  gScreen.cells[kRows - 1].fill(U' ');
  gScreen.rowWrittenAt[kRows - 1] = 0;
}

// The cursor goes down a row; from the bottom row the whole screen moves up instead.
void LineFeed() {
  if (gScreen.cursorRow == kRows) {
    ScrollUp();
  } else {
    ++gScreen.cursorRow;
  }
}

void NewLine() {
  gScreen.cursorCol = 1;
  LineFeed();
  gChannelColumn = 0;
}

// One UTF-8 sequence at `text[i]`, or 0 when the bytes there are not valid UTF-8.
int Utf8Length(std::string_view text, size_t i, char32_t& out) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  int length;
  char32_t value;
  char32_t smallest;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop so that byte() is not asked for anything past the end of a cut-off
  // sequence.
  if (i + length > text.size()) return 0;
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF fit the bit pattern but are not UTF-8: C0
  // 80 would give 0, below the 0x80 a two-byte form must reach.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

// The decimal digits of |x| rounded to `decimals` places, half away from zero, taken from the
// value's seven significant digits: a single holds no more, and money must not show the binary
// noise below them (2.675 pays 2.68).
std::string ScaledDigits(double x, int decimals) {
  x = std::fabs(x);
  if (x == 0) return "0";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", x);
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  const int exponent = std::atoi(buffer + 9);
  const int shift = exponent - 6 + decimals;  // digits x 10^shift is the scaled value
  if (shift >= 0) return digits + std::string(shift, '0');
  const int cut = -shift;
  if (cut > 7) return "0";
  std::string kept = digits.substr(0, 7 - cut);
  const bool roundUp = digits[7 - cut] >= '5';
  if (kept.empty()) kept.assign(1, '0');
  if (roundUp) {
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[k] == '9') kept[k--] = '0';
    if (k < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[k];
    }
  }
  return kept;
}

// A comma goes in wherever the digits still to come are a multiple of three: 1234567 gives
// 1,234,567.
std::string WithCommas(const std::string& digits) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

struct Field {
  // The minus sign takes one of these places as well.
  int positions = 0;  // places left of the point, commas counted
  int decimals = 0;
  bool point = false;
  bool commas = false;
};

std::string FormatField(const Field& field, double value) {
  std::string scaled = ScaledDigits(value, field.decimals);
  if (static_cast<int>(scaled.size()) <= field.decimals) {
    scaled.insert(0, field.decimals + 1 - scaled.size(), '0');
  }
  const std::string whole = scaled.substr(0, scaled.size() - field.decimals);
  const std::string fraction = scaled.substr(scaled.size() - field.decimals);
  const bool negative = value < 0 && scaled.find_first_not_of('0') != std::string::npos;
  std::string left = (negative ? "-" : "") + (field.commas ? WithCommas(whole) : whole);
  if (static_cast<int>(left.size()) > field.positions) {
    left.insert(left.begin(), '%');
  } else {
    left.insert(0, field.positions - left.size(), ' ');
  }
  return field.point ? left + "." + fraction : left;
}

bool IsFieldStart(std::string_view picture, size_t i) {
  return picture[i] == '#' ||
         (picture[i] == '.' && i + 1 < picture.size() && picture[i + 1] == '#');
}

// Reads one field starting at `i`, leaving `i` just past it.
Field ReadField(std::string_view picture, size_t& i) {
  Field field;
  while (i < picture.size()) {
    const char c = picture[i];
    const bool next_is_digit = i + 1 < picture.size() && picture[i + 1] == '#';
    if (c == '#') {
      field.point ? ++field.decimals : ++field.positions;
    } else if (c == ',' && !field.point && field.positions > 0 &&
               (next_is_digit || (i + 1 < picture.size() && picture[i + 1] == ','))) {
      // The comma takes up a place itself, so "#,###.##" has 5 positions and 1234.5 fills them as
      // 1,234.50. A comma with no "#" or comma after it is left as ordinary text.
      field.commas = true;
      ++field.positions;
    } else if (c == '.' && !field.point && next_is_digit) {
      field.point = true;
    } else {
      break;
    }
    ++i;
  }
  return field;
}

// One character in the cursor's cell, and the cursor on; the row is stamped as written only
// when the game wrote it, not when it is the echo of a key.
void PlaceChar(char32_t c, bool written) {
  gScreen.cells[gScreen.cursorRow - 1][gScreen.cursorCol - 1] = c;
  if (written) gScreen.rowWrittenAt[gScreen.cursorRow - 1] = ++gScreen.writes;
  if (++gScreen.cursorCol > kCols) {
    gScreen.cursorCol = 1;
    LineFeed();
  }
}

// The echo is kept as the keys typed; the oldest go once far more than one typed line is held.
constexpr size_t kTypedKept = 1024;

void NoteTyped(char key) {
  if (gScreen.typed.size() >= 2 * kTypedKept) gScreen.typed.erase(0, kTypedKept);
  gScreen.typed += key;
  ++gScreen.typedCount;
}

}  // namespace

void OpenChannel() { gChannelColumn = 0; }

// Clamping keeps the cursor inside the grid, which PutChar relies on when it indexes the cells
// unchecked.
void Locate(int row, int col) {
  gScreen.cursorRow = row < 1 ? 1 : (row > kRows ? kRows : row);
  gScreen.cursorCol = col < 1 ? 1 : (col > kCols ? kCols : col);
}

void PutChar(char32_t c) { PlaceChar(c, true); }

void EchoTyped(char key) {
  PlaceChar(static_cast<unsigned char>(key), false);
  ++gChannelColumn;
  NoteTyped(key);
}

void EchoEnter() {
  NewLine();
  NoteTyped('\r');
}

void BackOverChar() {
  if (gScreen.cursorCol > 1) {
    --gScreen.cursorCol;
  } else if (gScreen.cursorRow > 1) {
    --gScreen.cursorRow;
    gScreen.cursorCol = kCols;
  }
  gScreen.cells[gScreen.cursorRow - 1][gScreen.cursorCol - 1] = U' ';
  if (gChannelColumn > 0) --gChannelColumn;
  NoteTyped('\b');
}

TextBytes TextBytesOf(std::string_view text) {
  char32_t ignored;
  for (size_t i = 0; i < text.size();) {
    const int length = Utf8Length(text, i, ignored);
    if (length == 0) return TextBytes::kPc;
    i += length;
  }
  return TextBytes::kUtf8;
}

std::u32string DecodeText(std::string_view text, TextBytes bytes, bool keepCursorMoves) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    // Utf8Length writes `c` only on success, so after a failure it still holds the raw byte.
    char32_t c = byte;
    // In a UTF-8 text a byte that starts no whole sequence is still shown as the PC shows it.
    const int length = bytes == TextBytes::kUtf8 ? Utf8Length(text, i, c) : 1;
    // A kept move passes through as 29 or 31 for Print to act on; otherwise it becomes a glyph
    // like other control bytes.
    const bool move = keepCursorMoves && (c == kCursorDown || c == kCursorLeft);
    if (length == 0 || (bytes == TextBytes::kPc && c >= 128)) {
      c = PcGlyph(byte);
    } else if (!move && (c < 32 || c == 127 || (c >= 128 && c < 160))) {
      // A control, the C1 ones of UTF-8 included, shows as the PC glyph of its number.
      c = PcGlyph(static_cast<uint8_t>(c));
    }
    out += c;
    i += length == 0 ? 1 : length;
  }
  return out;
}

std::u32string DecodeText(std::string_view text, bool keepCursorMoves) {
  return DecodeText(text, TextBytesOf(text), keepCursorMoves);
}

void Print(std::string_view text) {
  for (char32_t c : DecodeText(text)) {
    if (c == kCursorDown) {
      // Unlike LineFeed this stops at the bottom row without scrolling, and moves are not counted
      // in the channel column.
      if (gScreen.cursorRow < kRows) ++gScreen.cursorRow;
    } else if (c == kCursorLeft) {
      if (gScreen.cursorCol > 1) --gScreen.cursorCol;
    } else {
      PutChar(c);
      ++gChannelColumn;
    }
  }
}

void PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

void Cls() {
  gScreen.Clear();
  gScreen.cursorRow = 1;
  gScreen.cursorCol = 1;
}

void PadToTab(int n) {
  const int t = n - 1;
  // From column 12, PadToTab(37) prints 24 blanks; from 36 none; from 40 it ends the line and
  // prints 36. The blanks overwrite whatever the cells held.
  if (gChannelColumn > t) {
    NewLine();
    Print(std::string(t, ' '));
  } else {
    Print(std::string(t - gChannelColumn, ' '));
  }
}

void ShowCursor(bool visible) { gScreen.cursorVisible = visible; }

std::string PlainNumberText(int value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(std::abs(value));
  text += ' ';
  return text;
}

std::string PlainNumberText(float value) {
  if (value == 0) return " 0 ";
  const std::string sign = value < 0 ? "-" : " ";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(static_cast<double>(value)));
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  int exponent = std::atoi(buffer + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  const int fixedDigits = exponent >= 0 ? std::max(exponent + 1, count) : count - exponent - 1;
  std::string body;
  if (fixedDigits > 7) {
    // Too many places for seven digits: the exponent form, as the PC wrote it.
    body = digits.substr(0, 1);
    if (count > 1) body.append(1, '.').append(digits, 1);
    char power[16];
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    body += power;
  } else if (exponent >= 0) {
    if (count <= exponent + 1) {
      body = digits + std::string(exponent + 1 - count, '0');
    } else {
      body = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    }
  } else {
    body.assign(1, '.').append(-exponent - 1, '0').append(digits);  // no zero before the point
  }
  return sign + body + " ";
}

void PlainNumber(float value) { Print(PlainNumberText(value)); }
void PlainNumber(int value) { Print(PlainNumberText(value)); }

std::string UsingText(std::string_view picture, std::initializer_list<double> values) {
  std::string out;
  auto value = values.begin();
  // Without this a picture that has no field would be repeated forever, since no value is ever
  // used up.
  bool anyField = false;
  for (;;) {
    for (size_t i = 0; i < picture.size();) {
      if (!IsFieldStart(picture, i)) {
        out += picture[i++];
        continue;
      }
      // Output stops at the first field that has no value left to show.
      if (value == values.end()) return out;
      anyField = true;
      const Field field = ReadField(picture, i);
      out += FormatField(field, *value++);
    }
    // More values than fields: the picture is used again from its start.
    if (!anyField || value == values.end()) return out;
  }
}

void PrintUsing(std::string_view picture, std::initializer_list<double> values) {
  Print(UsingText(picture, values));
}

void PrintUsingLine(std::string_view picture, std::initializer_list<double> values) {
  PrintLine(UsingText(picture, values));
}

const ScreenImage& Screen() { return gScreen; }
// Row and column are 1-based and not checked, so the caller must stay inside the grid.
char32_t CellAt(int row, int col) { return gScreen.cells[row - 1][col - 1]; }

std::string RowText(int row) {
  std::string out;
  for (char32_t c : gScreen.cells[row - 1]) AppendUtf8(out, c);
  return out;
}

ConsoleState SaveConsole() { return {gScreen, gChannelColumn}; }

void RestoreConsole(const ConsoleState& saved) {
  gScreen = saved.screen;
  gChannelColumn = saved.channelColumn;
}

int CursorRow() { return gScreen.cursorRow; }
int CursorCol() { return gScreen.cursorCol; }
int ChannelColumn() { return gChannelColumn; }

std::string ScreenDump() {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", row);
    out += label + RowText(row) + "|\n";
  }
  out += "cursor at row " + std::to_string(gScreen.cursorRow) + ", column " +
         std::to_string(gScreen.cursorCol) + "\n";
  return out;
}

}  // namespace rw
