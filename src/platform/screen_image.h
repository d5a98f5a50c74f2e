#pragma once
// The picture the game wants on the terminal: 25 rows of 80 character cells, the cursor and
// whether it shows. The console model fills it; a host only mirrors it.

#include <array>
#include <cstdint>
#include <string>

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

  // What the game wrote, for the readers that follow it line by line (the plain mode, the
  // page's live region). Every character the game puts in a cell counts one write and stamps
  // its row with the count, even where the cell held that character already: a question
  // asked again is written again. A row keeps its stamp as the screen scrolls it up.
  std::array<std::uint64_t, kRows> rowWrittenAt{};
  std::uint64_t writes = 0;
  // The echo of what is typed into a number entry stamps nothing: it is kept here as the keys
  // themselves, '\b' for a character taken back and '\r' for the Enter that ends the line.
  // Only the latest are kept; `typedCount` counts them all.
  std::string typed;
  std::uint64_t typedCount = 0;

  ScreenImage() { Clear(); }
  void Clear() {
    for (auto& row : cells) row.fill(U' ');
    rowWrittenAt.fill(0);
  }
};

}  // namespace rw
