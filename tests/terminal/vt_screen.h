#pragma once
// A small model of a terminal for the tests: it understands exactly the sequences the host
// may send (cursor placement, column and row placement, steps, carriage return, line feed,
// backspace, erasing the screen or a line's tail, attribute reset, cursor on and off, the size
// request) and fails the test on anything else, so a stray byte in a frame cannot pass unseen. A
// move that starts from a pending wrap (after the last column) fails too: terminals disagree on
// where it lands.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/screen_image.h"
#include "platform/utf8.h"

namespace rw::testing {

class VtScreen {
 public:
  std::array<std::array<char32_t, kCols>, kRows> cells;
  int row = 1;
  int col = 1;
  bool pendingWrap = false;
  bool cursorVisible = true;
  int clears = 0;
  int sizeRequests = 0;
  int scrolls = 0;

  VtScreen() { Blank(); }

  void Blank() {
    for (auto& r : cells) r.fill(U' ');
  }

  void Apply(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = Sequence(bytes, i);
      } else if (b == '\r') {
        FromKnownPlace("carriage return");
        col = 1, ++i;
      } else if (b == '\n') {
        FromKnownPlace("line feed");
        LineFeed();
        ++i;
      } else if (b == '\b') {
        FromKnownPlace("backspace");
        col = col > 1 ? col - 1 : col, ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b) << " in a frame";
        ASSERT_NE(b, 0x7f) << "DEL in a frame";
        char32_t c = 0;
        i = Utf8(bytes, i, c);
        Put(c);
      }
    }
  }

  // The 80 columns of a row as UTF-8.
  std::string Row(int r) const {
    std::string text;
    for (char32_t c : cells[r - 1]) Append(text, c);
    return text;
  }

  bool Matches(const ScreenImage& image) const { return image.cells == cells; }

 private:
  static void Append(std::string& out, char32_t c) { AppendUtf8(out, c); }

  size_t Utf8(const std::string& bytes, size_t i, char32_t& c) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    int extra = b < 0x80 ? 0 : b < 0xe0 ? 1 : b < 0xf0 ? 2 : 3;
    c = extra == 0 ? b : extra == 1 ? (b & 0x1f) : extra == 2 ? (b & 0x0f) : (b & 0x07);
    for (int k = 1; k <= extra && i + k < bytes.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
    }
    return i + 1 + extra;
  }

  void FromKnownPlace(const char* what) {
    EXPECT_FALSE(pendingWrap) << what << " right after the last column";
    pendingWrap = false;
  }

  // Down a row; on the last row the screen scrolls up.
  void LineFeed() {
    if (row < kRows) {
      ++row;
      return;
    }
    for (int r = 1; r < kRows; ++r) cells[r - 1] = cells[r];
    cells[kRows - 1].fill(U' ');
    ++scrolls;
  }

  // Autowrap as xterm does it: the last column holds the cursor until the next character.
  void Put(char32_t c) {
    if (pendingWrap) {
      col = 1;
      row = row < kRows ? row + 1 : row;
      pendingWrap = false;
    }
    if (row >= 1 && row <= kRows && col >= 1 && col <= kCols) cells[row - 1][col - 1] = c;
    if (col == kCols) {
      pendingWrap = true;
    } else {
      ++col;
    }
  }

  size_t Sequence(const std::string& bytes, size_t i) {
    EXPECT_LT(i + 1, bytes.size());
    EXPECT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
    size_t end = i + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    const std::string params = bytes.substr(i + 2, end - i - 2);
    const char final = end < bytes.size() ? bytes[end] : '\0';
    if (final == 'H') {
      int r = 1, c = 1;
      if (!params.empty()) std::sscanf(params.c_str(), "%d;%d", &r, &c);
      row = r, col = c, pendingWrap = false;
    } else if (final == 'J' && params == "2") {
      Blank();
      ++clears;
    } else if (final == 'K' && (params.empty() || params == "0")) {
      FromKnownPlace("erase to the end of the line");
      for (int c = col; c <= kCols; ++c) cells[row - 1][c - 1] = U' ';
    } else if (std::string("ABCDGd").find(final) != std::string::npos && final != '\0' &&
               params.find_first_not_of("0123456789") == std::string::npos) {
      FromKnownPlace("a cursor step");
      const int n = params.empty() ? 1 : std::max(1, std::atoi(params.c_str()));
      if (final == 'A') row = std::max(1, row - n);
      if (final == 'B') row = std::min(kRows, row + n);
      if (final == 'C') col = std::min(kCols, col + n);
      if (final == 'D') col = std::max(1, col - n);
      if (final == 'G') col = std::min(kCols, n);
      if (final == 'd') row = std::min(kRows, n);
    } else if (final == 'm' && params == "0") {
    } else if (final == 'l' && params == "?25") {
      cursorVisible = false;
    } else if (final == 'h' && params == "?25") {
      cursorVisible = true;
    } else if (final == 't' && params == "8;25;80") {
      ++sizeRequests;
    } else {
      ADD_FAILURE() << "unexpected sequence ESC [ " << params << " " << final;
    }
    return end + 1;
  }
};

}  // namespace rw::testing
