#pragma once
// The picture the game wants on the terminal: 25 rows of 80 character cells, the cursor and
// whether it shows. The console model fills it; a host only mirrors it.

#include <array>

namespace rw {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct ScreenImage {
  // Each cell holds the character it shows, as a Unicode code point. The console never puts a
  // control character in a cell: PC control glyphs are stored as the symbols they show.
  std::array<std::array<char32_t, kCols>, kRows> cells;
  int cursorRow = 1;  // 1-based, as the game counts
  int cursorCol = 1;
  bool cursorVisible = false;

  ScreenImage() { Clear(); }
  void Clear() {
    for (auto& row : cells) row.fill(U' ');
  }
};

}  // namespace rw
