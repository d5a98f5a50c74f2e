// What one flush of the screen costs: the bytes sent to the terminal and the time to work them
// out, after a one-row change (a typical hour on the road) and after a change of every cell.

#include <benchmark/benchmark.h>

#include <clocale>
#include <string>

#include "terminal/render.h"

namespace {

void Write(rw::ScreenImage& screen, int row, int col, std::u32string_view text) {
  for (char32_t c : text) screen.cells[row - 1][col++ - 1] = c;
}

// A framed screen like the title: double-line box all round, text inside.
rw::ScreenImage FramedScreen() {
  rw::ScreenImage screen;
  Write(screen, 1, 1, U"╔" + std::u32string(78, U'═') + U"╗");
  for (int row = 2; row < rw::kRows; ++row) {
    Write(screen, row, 1, U"║");
    Write(screen, row, 80, U"║");
  }
  Write(screen, rw::kRows, 1, U"╚" + std::u32string(78, U'═') + U"╝");
  Write(screen, 2, 37, U" Rigwain");
  return screen;
}

// Every cell differs from the framed screen: letters where it had blanks and lines.
rw::ScreenImage FilledScreen() {
  rw::ScreenImage screen;
  for (auto& row : screen.cells) {
    for (size_t col = 0; col < row.size(); ++col) row[col] = U'a' + static_cast<char32_t>(col % 26);
  }
  return screen;
}

void Measure(benchmark::State& state, const rw::ScreenImage& wanted, const rw::ScreenImage& shown,
             bool full) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  size_t bytes = 0;
  for (auto _ : state) {
    std::string frame = full ? rw::RenderFull(wanted, rw::Glyphs::kUtf8)
                             : rw::RenderDiff(wanted, shown, rw::Glyphs::kUtf8);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void FlushOneRowChanged(benchmark::State& state) {
  const rw::ScreenImage shown = FramedScreen();
  rw::ScreenImage wanted = shown;
  Write(wanted, 9, 2, U" Your speed is 65 MPH.   Fuel: 142.5 gallons.   Miles to go: 2,381");
  Measure(state, wanted, shown, false);
}

void FlushEveryCellChanged(benchmark::State& state) {
  Measure(state, FilledScreen(), FramedScreen(), false);
}

void FullRedrawOfTheFramedScreen(benchmark::State& state) {
  Measure(state, FramedScreen(), rw::ScreenImage{}, true);
}

void FlushNothingChanged(benchmark::State& state) {
  Measure(state, FramedScreen(), FramedScreen(), false);
}

}  // namespace

BENCHMARK(FlushOneRowChanged);
BENCHMARK(FlushEveryCellChanged);
BENCHMARK(FullRedrawOfTheFramedScreen);
BENCHMARK(FlushNothingChanged);
