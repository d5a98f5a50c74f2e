// How long a cue waits on the stand-in: from the start of the command to the first sound
// reaching the sink, through each sound stack, against the stack's own player run alone. The
// stacks are the tests' private ones; a stack that cannot start here is reported and skipped.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "tools/sound_stacks.h"

namespace {

using rw::testing::SoundStack;
using rw::testing::Stack;

const std::filesystem::path kGame = RIGWAIN_GAME_DIR;

// One stack of each kind, started on first use and kept for the whole run.
SoundStack* Started(Stack stack, std::string* why) {
  static std::map<Stack, std::unique_ptr<SoundStack>> stacks;
  static std::map<Stack, std::string> failures;
  if (failures.count(stack)) {
    *why = failures[stack];
    return nullptr;
  }
  auto& started = stacks[stack];
  if (!started) {
    started =
        std::make_unique<SoundStack>(stack, std::string("bench-") + rw::testing::StackName(stack));
    if (auto failed = started->Start()) {
      started.reset();
      *why = failures[stack] = *failed;
      return nullptr;
    }
  }
  return started.get();
}

// The player each stack's machine would run, given the cue the way the stand-in gives it.
std::vector<std::string> PlayerAlone(Stack stack, const std::string& cue) {
  switch (stack) {
    case Stack::kAlsa:
      return {"aplay", "-q", cue};
    case Stack::kPulseAudio:
      return {"paplay", cue};
    case Stack::kPipeWire:
      return {"pw-play", cue};
  }
  return {};
}

void FirstSound(benchmark::State& state, Stack kind, bool standIn) {
  std::string why;
  SoundStack* stack = Started(kind, &why);
  if (stack == nullptr) {
    state.SkipWithError(("this sound stack cannot start here: " + why).c_str());
    return;
  }
  const std::string cue = (kGame / "bap.wav").string();
  const std::string players = (kGame / "players").string();
  const auto words =
      standIn ? std::vector<std::string>{players + "/wplay", cue} : PlayerAlone(kind, cue);
  std::mt19937 random(1);
  std::uniform_int_distribution<int> offset(0, 100);
  for (auto _ : state) {
    stack->ListenAfresh();
    const auto start = SoundStack::Clock::now();
    const pid_t player = stack->Spawn(words, "/usr/bin:/bin:" + players, false);
    const auto heard = stack->FirstSoundAfter(start, 3);
    waitpid(player, nullptr, 0);
    if (!heard) {
      state.SkipWithError("the cue was not heard");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*heard - start).count());
    // Let the sink fall silent again, and start the next cue at another point of the sink's
    // period, so no player is favoured by where its start falls in it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400 + offset(random)));
  }
}

void Register(const char* name, Stack stack, bool standIn) {
  benchmark::RegisterBenchmark(name, FirstSound, stack, standIn)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
}

const bool kRegistered = [] {
  Register("BM_FirstSound/Alsa/aplay", Stack::kAlsa, false);
  Register("BM_FirstSound/Alsa/stand-in", Stack::kAlsa, true);
  Register("BM_FirstSound/PulseAudio/paplay", Stack::kPulseAudio, false);
  Register("BM_FirstSound/PulseAudio/stand-in", Stack::kPulseAudio, true);
  Register("BM_FirstSound/PipeWire/pw-play", Stack::kPipeWire, false);
  Register("BM_FirstSound/PipeWire/stand-in", Stack::kPipeWire, true);
  return true;
}();

}  // namespace
