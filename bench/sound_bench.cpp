// How long one cue costs the game beyond the sound itself: PlaySound with a player that exits
// at once, through the real spawn of the command interpreter.

#include <benchmark/benchmark.h>

#include "terminal/command.h"
#include "shell/machine.h"
#include "sound/sound.h"

namespace {

// Everything the game needs of the machine for a cue: the screen goes nowhere, the command
// runs for real.
class SpawningHost : public rw::Host {
 public:
  void Present(const rw::ScreenImage&) override {}
  std::string ReadKey() override { return "\r"; }
  double SecondsSinceMidnight() override { return 0; }
  std::string TimeOfDayText() override { return "00:00:00"; }
  void Wait(double) override {}
  void RunCommand(const std::string& line) override { rw::RunShellCommand(line); }
  std::string CommandTail() override { return {}; }
  std::optional<rw::FileStart> ReadGameFile(const std::string&, std::size_t) override {
    return std::nullopt;
  }
  bool SaveGameFile(const std::string&, std::string_view) override { return false; }
};

void BM_PlaySoundWithAPlayerThatExitsAtOnce(benchmark::State& state) {
  SpawningHost host;
  rw::UseHost(host);
  for (auto _ : state) rw::PlaySound("true", "horn");
}
BENCHMARK(BM_PlaySoundWithAPlayerThatExitsAtOnce)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
