/*
 * Turns successive screen images into the text that is new in each, by comparing every row's write
 * stamp and the total of typed keys with the counts kept from the image before.
 */
#include "platform/written_rows.h"

#include <algorithm>

#include "platform/utf8.h"

namespace rw {
namespace {

bool IsBoxLine(char32_t c) { return c >= 0x2500 && c <= 0x257F; }

bool SaysAnything(const std::array<char32_t, kCols>& cells) {
  for (const char32_t c : cells) {
    if (c != U' ' && !IsBoxLine(c)) return true;
  }
  return false;
}

}  // namespace

WrittenSinceWait WrittenRows::Take(const ScreenImage& screen) {
  WrittenSinceWait written;
  // An image counted from nothing again (a console started afresh): all it holds is new.
  if (screen.writes < seenWrites_) seenWrites_ = 0;
  if (screen.typedCount < seenTyped_) seenTyped_ = 0;
  for (int row = 0; row < kRows; ++row) {
    // Stamps must be strictly above the count seen: with seenWrites_ at 7, a row stamped 7 was
    // already handled.
    if (screen.rowWrittenAt[row] <= seenWrites_ || !SaysAnything(screen.cells[row])) continue;
    std::string text;
    for (const char32_t cell : screen.cells[row]) AppendUtf8(text, cell);
    text.erase(text.find_last_not_of(' ') + 1);
    written.rows.push_back(std::move(text));
    written.rowNumbers.push_back(row + 1);
  }
  seenWrites_ = screen.writes;
  const std::uint64_t fresh = screen.typedCount - seenTyped_;
  // The image may hold fewer keys than were echoed: 5 fresh with 3 held gives all 3, 2 fresh with
  // 4 held gives the last 2.
  const std::size_t kept = std::min<std::uint64_t>(fresh, screen.typed.size());
  written.typed = screen.typed.substr(screen.typed.size() - kept);
  seenTyped_ = screen.typedCount;
  return written;
}

}  // namespace rw
