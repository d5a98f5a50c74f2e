// What the flushes of one hour on the road cost: the hour's road sound, the cleared screen with
// the clock line, the dashboard with the speed question, and the typed speed echoed key by key.
// The screens come from the console itself, played the way the hourly loop plays them; beside
// the bytes sent stands the fewest any encoding could send for the same screens.

#include <benchmark/benchmark.h>

#include <clocale>
#include <deque>
#include <string>
#include <vector>

#include "../tests/terminal/flush_replay.h"
#include "platform/host.h"
#include "shell/console.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "start/startup.h"
#include "terminal/render.h"

namespace {

// Keeps every screen presented, types from a queue, and lets time pass only by waiting.
class RecordingHost : public rw::Host {
 public:
  std::vector<rw::ScreenImage> frames;
  std::deque<std::string> keys;
  double clock = 8 * 3600.0;

  void Present(const rw::ScreenImage& screen) override { frames.push_back(screen); }
  std::string ReadKey() override {
    if (keys.empty()) return "\r";
    std::string key = keys.front();
    keys.pop_front();
    return key;
  }
  double SecondsSinceMidnight() override { return clock; }
  std::string TimeOfDayText() override { return "08:00:00"; }
  void Wait(double seconds) override { clock += seconds; }
  void RunCommand(const std::string&) override {}
  std::string CommandTail() override { return {}; }
  std::optional<rw::FileStart> ReadGameFile(const std::string&, std::size_t) override {
    return std::nullopt;
  }
  bool SaveGameFile(const std::string&, std::string_view) override { return false; }
  void Type(const std::string& text) {
    for (char c : text) keys.emplace_back(1, c);
  }
};

// The screen the hour starts from (the hour before, its speed typed), then every screen the
// hour flushes.
const std::vector<rw::ScreenImage>& SecondHourOfTheTrip() {
  static RecordingHost host;
  static const std::vector<rw::ScreenImage> frames = [] {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    rw::UseHost(host);
    rw::state = rw::TripState{};
    rw::FillFixedTables();
    rw::state.pauseScale = 1;
    rw::OpenChannel();
    rw::Cls();
    rw::ShowCursor(true);
    host.Type("70\r");
    rw::testing::PlayDashboardHour({});
    const size_t before = host.frames.size() - 1;
    host.Type("65\r");
    rw::testing::PlayDashboardHour(
        {.elapsedHours = 2, .fuelGauge = 151, .speed = 65, .odometer = 135, .milesToGo = 2715});
    return std::vector<rw::ScreenImage>(host.frames.begin() + static_cast<long>(before),
                                        host.frames.end());
  }();
  return frames;
}

// The flushes `first` to `last` of the hour (1 is the road sound's, 2 the clock's, 3 the
// question's, 4 and 5 the typed digits), the screen before each already on the terminal.
void Flushes(benchmark::State& state, size_t first, size_t last) {
  const std::vector<rw::ScreenImage>& frames = SecondHourOfTheTrip();
  last = std::min(last, frames.size() - 1);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (size_t i = first; i <= last; ++i) {
      std::string frame = rw::RenderDiff(frames[i], frames[i - 1], rw::Glyphs::kUtf8);
      bytes += frame.size();
      benchmark::DoNotOptimize(frame);
    }
  }
  size_t fewest = 0;
  for (size_t i = first; i <= last; ++i) {
    fewest += rw::testing::FewestBytes(frames[i], rw::Glyphs::kUtf8).From(frames[i - 1]);
  }
  const double flushes = static_cast<double>(last - first + 1);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["fewest"] = static_cast<double>(fewest);
  state.counters["flushes"] = flushes;
  state.counters["per_flush"] = benchmark::Counter(
      flushes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DrivingHourEveryFlush(benchmark::State& state) { Flushes(state, 1, 99); }
void DrivingHourClockFlush(benchmark::State& state) { Flushes(state, 2, 2); }
void DrivingHourDashboardFlush(benchmark::State& state) { Flushes(state, 3, 3); }
void DrivingHourTypedDigitFlush(benchmark::State& state) { Flushes(state, 4, 4); }

}  // namespace

BENCHMARK(DrivingHourEveryFlush);
BENCHMARK(DrivingHourClockFlush);
BENCHMARK(DrivingHourDashboardFlush);
BENCHMARK(DrivingHourTypedDigitFlush);
