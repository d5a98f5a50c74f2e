// How long a cue waits on the stand-in, through each sound stack, against the stack's own player
// run alone: the time to the first sound reaching the sink, and the time the whole command takes
// beyond the cue's own length, with how many cues reached the sink whole. The stacks are the
// tests' private ones; a stack that cannot start here is reported and skipped.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "tools/sound_stacks.h"
#include "tools/wav_reader.h"

namespace {

using rw::testing::Launch;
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

// How a cue is played: by the stand-in, or by a player of the system's run alone.
enum class Player {
  kStandIn,
  kAplay,
  kPaplay,
  kPwPlay,         // given the WAV file, as a user would run it
  kPwPlayQuantum,  // given the samples followed by one period of the graph in silence
};

// The player each stack's machine would run, given the cue the way the stand-in gives it.
std::vector<std::string> Words(Player player, const std::string& cue) {
  const std::string players = (kGame / "players").string();
  switch (player) {
    case Player::kStandIn:
      return {players + "/wplay", cue};
    case Player::kAplay:
      return {"aplay", "-q", cue};
    case Player::kPaplay:
      return {"paplay", cue};
    case Player::kPwPlay:
      return {"pw-play", cue};
    case Player::kPwPlayQuantum:
      return {"pw-play", "--rate=22050", "--channels=1", "--format=s16", "-"};
  }
  return {};
}

std::vector<std::string> PlayerAlone(Stack stack, const std::string& cue) {
  switch (stack) {
    case Stack::kAlsa:
      return Words(Player::kAplay, cue);
    case Stack::kPulseAudio:
    case Stack::kPipeWirePulse:
      return Words(Player::kPaplay, cue);
    case Stack::kPipeWire:
      return Words(Player::kPwPlay, cue);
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
  const auto words = standIn ? Words(Player::kStandIn, cue) : PlayerAlone(kind, cue);
  std::mt19937 random(1);
  std::uniform_int_distribution<int> offset(0, 100);
  for (auto _ : state) {
    stack->ListenAfresh();
    const auto start = SoundStack::Clock::now();
    const pid_t player =
        stack->Spawn(words, "/usr/bin:/bin:" + (kGame / "players").string(), false);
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

// Five cues of different lengths, each played in turn; a run of 20 plays each four times.
const char* const kCues[] = {"bap", "horn", "bell", "skid", "dog"};

// From the start of the command to its end: the time given is the whole command's, and
// added_ms what it took beyond the cue's own length, on average; whole is the share of cues
// that reached the sink to their last sample. ALSA's test device keeps no clock (it writes to
// the sink as fast as it is given), so there the whole command's time is the figure to compare.
void AddedTime(benchmark::State& state, Stack kind, Player player) {
  std::string why;
  SoundStack* stack = Started(kind, &why);
  if (stack == nullptr) {
    state.SkipWithError(("this sound stack cannot start here: " + why).c_str());
    return;
  }
  std::mt19937 random(2);
  std::uniform_int_distribution<int> offset(0, 50);
  double added = 0;
  int whole = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string name = kCues[next++ % std::size(kCues)];
    const std::string cue = (kGame / (name + ".wav")).string();
    const auto sound = rw::testing::ReadWav(rw::testing::FileBytes(cue));
    if (!sound) {
      state.SkipWithError(("no cue " + cue).c_str());
      return;
    }
    Launch how;
    how.path = "/usr/bin:/bin:" + (kGame / "players").string();
    if (player == Player::kPwPlayQuantum) {
      how.input = stack->Path(name + ".raw");
      std::ofstream(how.input, std::ios::binary)
          << sound->data << std::string(2 * SoundStack::kPipeWireQuantum, '\0');
    }
    const std::size_t before = stack->Captured().size();
    const auto start = SoundStack::Clock::now();
    const int status = SoundStack::Wait(stack->Spawn(Words(player, cue), how));
    const double took = std::chrono::duration<double>(SoundStack::Clock::now() - start).count();
    state.SetIterationTime(took);
    if (status != 0) {
      state.SkipWithError(("the player failed on " + name).c_str());
      return;
    }
    added += took - sound->Seconds();
    // The sink gets the sound a little after the player has handed it over.
    std::string lost;
    for (int tries = 0; tries < 50; ++tries) {
      lost = rw::testing::WhatWasLost(stack->Captured().substr(before), sound->data);
      if (lost.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    whole += lost.empty();
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + offset(random)));
  }
  state.counters["added_ms"] = benchmark::Counter(added * 1000, benchmark::Counter::kAvgIterations);
  state.counters["whole"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
}

void RegisterFirstSound(const char* name, Stack stack, bool standIn) {
  benchmark::RegisterBenchmark(name, FirstSound, stack, standIn)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
}

void RegisterAddedTime(const char* name, Stack stack, Player player) {
  benchmark::RegisterBenchmark(name, AddedTime, stack, player)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
}

const bool kRegistered = [] {
  RegisterFirstSound("BM_FirstSound/Alsa/aplay", Stack::kAlsa, false);
  RegisterFirstSound("BM_FirstSound/Alsa/stand-in", Stack::kAlsa, true);
  RegisterFirstSound("BM_FirstSound/PulseAudio/paplay", Stack::kPulseAudio, false);
  RegisterFirstSound("BM_FirstSound/PulseAudio/stand-in", Stack::kPulseAudio, true);
  RegisterFirstSound("BM_FirstSound/PipeWire/pw-play", Stack::kPipeWire, false);
  RegisterFirstSound("BM_FirstSound/PipeWire/stand-in", Stack::kPipeWire, true);
  RegisterFirstSound("BM_FirstSound/PipeWirePulse/paplay", Stack::kPipeWirePulse, false);
  RegisterFirstSound("BM_FirstSound/PipeWirePulse/stand-in", Stack::kPipeWirePulse, true);
  RegisterAddedTime("BM_AddedTime/Alsa/aplay", Stack::kAlsa, Player::kAplay);
  RegisterAddedTime("BM_AddedTime/Alsa/stand-in", Stack::kAlsa, Player::kStandIn);
  RegisterAddedTime("BM_AddedTime/PulseAudio/paplay", Stack::kPulseAudio, Player::kPaplay);
  RegisterAddedTime("BM_AddedTime/PulseAudio/stand-in", Stack::kPulseAudio, Player::kStandIn);
  RegisterAddedTime("BM_AddedTime/PipeWire/pw-play", Stack::kPipeWire, Player::kPwPlay);
  RegisterAddedTime("BM_AddedTime/PipeWire/pw-play+quantum", Stack::kPipeWire,
                    Player::kPwPlayQuantum);
  RegisterAddedTime("BM_AddedTime/PipeWire/stand-in", Stack::kPipeWire, Player::kStandIn);
  RegisterAddedTime("BM_AddedTime/PipeWirePulse/paplay", Stack::kPipeWirePulse, Player::kPaplay);
  RegisterAddedTime("BM_AddedTime/PipeWirePulse/pw-play+quantum", Stack::kPipeWirePulse,
                    Player::kPwPlayQuantum);
  RegisterAddedTime("BM_AddedTime/PipeWirePulse/stand-in", Stack::kPipeWirePulse, Player::kStandIn);
  return true;
}();

}  // namespace
