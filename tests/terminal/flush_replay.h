#pragma once
// What a flush of the screen is measured by, shared by the tests and the benchmarks.
//
// A driving hour played on the console in the words the hourly loop uses, so its screens can be
// replayed through the renderer. And the fewest bytes any encoding could spend on a change of
// screen, worked out here apart from the renderer: a search, row by row, over cursor moves,
// erasing the rest of a line and erasing the screen.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/screen_image.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/entry.h"
#include "shell/keys.h"
#include "shell/trip_state.h"
#include "terminal/render.h"

namespace rw::testing {

// One hour on the road as the dashboard shows it.
struct DashboardHour {
  int16_t elapsedHours = 1;
  int fuelGauge = 186;
  int speed = 70;
  int odometer = 70;
  int milesToGo = 2780;
  std::string road = "I-40";
  std::string fatigue = "rested & rearing to go.";
  std::string weather = "clear & dry";
};

// The screen work of one hour, in the loop's order: the road sound (which flushes the screen as
// it stands), the cleared screen and the clock line (flushed by the clock's pause), the
// dashboard, the road, the driver and the weather, and the speed question, whose entry reads
// the typed speed from the keys queued on the host (each typed key is a flush).
inline void PlayDashboardHour(const DashboardHour& hour) {
  FlushScreen();
  state.elapsedHours = hour.elapsedHours;
  Cls();
  ShowClock();
  Locate(2, 1);
  Print(" Approximate fuel:");
  PlainNumber(hour.fuelGauge);
  PadToTab(36);
  Print("Speed: ");
  PlainNumber(hour.speed);
  PrintLine();
  Locate(3, 1);
  Print("        Odometer: ");
  PlainNumber(hour.odometer);
  PadToTab(30);
  Print("Miles to go: ");
  PlainNumber(hour.milesToGo);
  PrintLine();
  Locate(5, 1);
  PrintLine(" Cruising on " + hour.road);
  PrintLine(" You are feeling " + hour.fatigue);
  PrintLine(" Current weather: " + hour.weather);
  Locate(9, 1);
  PrintLine(" How fast do you wish to go ( 20 - 100 )");
  int16_t speed = 0;
  EnterNumber(9, 43, speed);
}

// The fewest bytes that bring a terminal to the wanted screen. The moves counted: absolute
// placement (ESC [ r ; c H, numbers left out where they may be), column and row placement
// (ESC [ c G, ESC [ r d), steps (ESC [ n A, B, C, D), carriage return, line feed, backspace,
// and writing again the cells stepped over. A line's tail is erased (ESC [ K) only where the
// line stays blank to its end; the screen (ESC [ 2 J) in 4 bytes where the cursor is known
// and stays, or with the home first. The cursor's visibility costs only where it changes. Rows
// go top to bottom and each row left to right; within that order the search is exact.
class FewestBytes {
 public:
  FewestBytes(const ScreenImage& wanted, Glyphs glyphs) : wanted_(wanted) {
    for (int row = 1; row <= kRows; ++row) {
      before_[row][1] = 0;
      for (int col = 1; col <= kCols; ++col) {
        glyph_[row][col] = CellGlyph(wanted.cells[row - 1][col - 1], glyphs).size();
        before_[row][col + 1] = before_[row][col] + glyph_[row][col];
      }
    }
  }

  // From a terminal known to show `shown`, its cursor where `shown` has it.
  size_t From(const ScreenImage& shown) const {
    const Spot at{Clamp(shown.cursorRow, kRows), Clamp(shown.cursorCol, kCols)};
    const ScreenImage blank;
    const size_t keep = Cells(shown, at);
    const size_t erasedInPlace = 4 + Cells(blank, at);
    const size_t erasedFromHome = 7 + Cells(blank, Spot{1, 1});
    const size_t visibility = shown.cursorVisible == wanted_.cursorVisible ? 0 : 6;
    return std::min({keep, erasedInPlace, erasedFromHome}) + visibility;
  }

  // From a terminal in an unknown state: attributes reset, the screen erased, the cursor's
  // visibility set, and the first move an absolute one.
  size_t FromUnknown() const { return 4 + 4 + 6 + Cells(ScreenImage{}, Spot{0, 0}); }

 private:
  struct Spot {
    int row;  // 0 when unknown: after the last column terminals disagree on the next cell
    int col;
  };
  static constexpr size_t kNever = std::numeric_limits<size_t>::max() / 4;

  static int Clamp(int value, int high) { return value < 1 ? 1 : value > high ? high : value; }
  static size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
  // ESC [ n and a final byte, the count left out when it is 1.
  static size_t Sequence(int n) { return n == 1 ? 3 : 3 + Digits(n); }
  static size_t Place(int row, int col) {
    if (col == 1) return row == 1 ? 3 : 3 + Digits(row);
    return 4 + Digits(row) + Digits(col);
  }

  size_t Rewrite(int row, int from, int to) const { return before_[row][to] - before_[row][from]; }

  size_t Across(int row, int from, int to) const {
    if (from == to) return 0;
    size_t best = Sequence(to);
    if (to > from) {
      best = std::min({best, Rewrite(row, from, to), Sequence(to - from)});
    } else {
      best = std::min({best, static_cast<size_t>(from - to), Sequence(from - to)});
    }
    const size_t fromFirst = to == 1 ? 0 : std::min(Rewrite(row, 1, to), Sequence(to - 1));
    return std::min(best, 1 + fromFirst);
  }

  static size_t UpOrDown(int from, int to) {
    if (from == to) return 0;
    if (to > from)
      return std::min({static_cast<size_t>(to - from), Sequence(to - from), Sequence(to)});
    return std::min(Sequence(from - to), Sequence(to));
  }

  size_t Move(Spot from, Spot to) const {
    if (from.row == 0) return Place(to.row, to.col);
    if (from.row == to.row && from.col == to.col) return 0;
    const size_t vertical = UpOrDown(from.row, to.row);
    return std::min({Place(to.row, to.col), vertical + Across(to.row, from.col, to.col),
                     Across(from.row, from.col, to.col) + vertical});
  }

  // The cells that differ from `shown`, and the cursor put in its place.
  size_t Cells(const ScreenImage& shown, Spot start) const {
    struct Reached {
      Spot at;
      size_t cost;
    };
    std::vector<Reached> reached{{start, 0}};
    for (int row = 1; row <= kRows; ++row) {
      std::vector<int> changed;
      for (int col = 1; col <= kCols; ++col) {
        if (Cell(wanted_, row, col) != Cell(shown, row, col)) changed.push_back(col);
      }
      if (changed.empty()) continue;
      int blankFrom = kCols + 1;
      while (blankFrom > 1 && Cell(wanted_, row, blankFrom - 1) == U' ') --blankFrom;
      std::array<size_t, kCols + 1> best;  // by the column the row ends on; 0 unknown
      best.fill(kNever);
      auto keep = [&](Spot at, size_t cost) {
        size_t& slot = best[at.row == 0 ? 0 : at.col];
        slot = std::min(slot, cost);
      };
      for (const Reached& from : reached) {
        size_t cost = from.cost;
        Spot at = from.at;
        for (size_t j = 0;; ++j) {
          if (j == changed.size()) {
            keep(at, cost);
            break;
          }
          const int col = changed[j];
          if (col >= blankFrom) {
            for (int p = std::max(blankFrom, j == 0 ? 1 : changed[j - 1] + 1); p <= col; ++p) {
              keep(Spot{row, p}, cost + Move(at, Spot{row, p}) + 3);
            }
          }
          cost += Move(at, Spot{row, col}) + glyph_[row][col];
          at = col == kCols ? Spot{0, 0} : Spot{row, col + 1};
        }
      }
      reached.clear();
      for (int col = 0; col <= kCols; ++col) {
        if (best[col] < kNever)
          reached.push_back({col == 0 ? Spot{0, 0} : Spot{row, col}, best[col]});
      }
    }
    const Spot cursor{Clamp(wanted_.cursorRow, kRows), Clamp(wanted_.cursorCol, kCols)};
    size_t fewest = kNever;
    for (const Reached& r : reached) fewest = std::min(fewest, r.cost + Move(r.at, cursor));
    return fewest;
  }

  static char32_t Cell(const ScreenImage& image, int row, int col) {
    return image.cells[row - 1][col - 1];
  }

  const ScreenImage& wanted_;
  std::array<std::array<size_t, kCols + 1>, kRows + 1> glyph_{};
  std::array<std::array<size_t, kCols + 2>, kRows + 1> before_{};
};

}  // namespace rw::testing
