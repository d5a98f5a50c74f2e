// The stand-in players through real sound stacks, started headless and private to each test:
// every cue must reach the sink whole, to its last sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>

#include "tools/built_cues.h"
#include "tools/sound_stacks.h"
#include "tools/wav_reader.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::kCueNames;
using testing::Launch;
using testing::ReadWav;
using testing::SoundStack;
using testing::Stack;

const fs::path kGame = RIGWAIN_GAME_DIR;
const std::string kPlayers = (kGame / "players").string();

// In CI every stack must be there; elsewhere a stack that cannot start is skipped, loudly.
#define START_OR_SKIP(stack)                                          \
  do {                                                                \
    if (const auto why = (stack).Start()) {                           \
      const char* ci = std::getenv("CI");                             \
      if (ci != nullptr && std::string(ci) == "true") FAIL() << *why; \
      GTEST_SKIP() << "this sound stack cannot start here: " << *why; \
    }                                                                 \
  } while (false)

// Empty when the cue's samples reached the sink whole and in one piece; else how much of it did.
std::string WhatWasLost(const std::string& heard, const std::string& cue) {
  return testing::WhatWasLost(heard, ReadWav(FileBytes(kGame / (cue + ".wav")))->data);
}

// What became of one cue: how its player ended, and what of it the sink missed.
struct Played {
  std::string cue;
  int status = -1;
  std::string lost;
};

// Plays each lane's cue files one after another, as the game does, through the stand-in found
// after the system's players on PATH, each lane into a sink of its own while the other lanes
// play theirs. `lost(heard, file)` says what of a cue the sink missed. No cue starts until the
// one started before it, in whichever lane, is sounding in its sink, and then 20 ms later: the
// game never starts two cues at once, and PipeWire's PulseAudio server may skip the first 30 ms
// or so of a stream that starts while another is starting. Spacing the players' launches alone
// is not enough: a player takes longer to reach its server on a loaded machine, so two launched
// 20 ms apart can still start their streams in the same moment.
template <typename Lost>
std::vector<Played> PlayInLanes(SoundStack& stack,
                                const std::vector<std::vector<std::string>>& lanes,
                                const Lost& lost) {
  std::vector<std::vector<Played>> results(lanes.size());
  std::vector<std::thread> players;
  std::mutex starting;
  auto lastStart = SoundStack::Clock::now() - std::chrono::seconds(1);
  // Starts the player, and returns once its sound has reached the sink (or 2 s have passed:
  // a cue never heard is the check's to report, not the start's).
  auto start = [&](const std::vector<std::string>& words, const Launch& how) {
    std::lock_guard<std::mutex> lock(starting);
    std::this_thread::sleep_until(lastStart + std::chrono::milliseconds(20));
    stack.ListenAfresh(how.sink);
    const auto launched = SoundStack::Clock::now();
    const pid_t player = stack.Spawn(words, how);
    if (player >= 0) stack.FirstSoundAfter(launched, 2.0, how.sink);
    lastStart = SoundStack::Clock::now();
    return player;
  };
  for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
    players.emplace_back([&, lane] {
      for (const auto& file : lanes[lane]) {
        Played played;
        played.cue = fs::path(file).stem().string();
        Launch how;
        how.path = "/usr/bin:/bin:" + kPlayers;
        how.sink = static_cast<int>(lane);
        how.log = stack.Path("lane-" + std::to_string(lane) + "-" + played.cue + ".log");
        played.status = SoundStack::Wait(start({kPlayers + "/wplay", file}, how));
        // The sink gets the sound a little after the player has handed it over.
        for (int tries = 0; tries < 50; ++tries) {
          played.lost = lost(stack.Captured(how.sink), file);
          if (played.lost.empty()) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // What the players said goes with a loss, so a rare one can be told apart afterwards.
        if (const std::string said = FileBytes(how.log); !played.lost.empty() && !said.empty()) {
          played.lost += "; the players said: " + said;
        }
        results[lane].push_back(played);
      }
    });
  }
  for (auto& player : players) player.join();
  std::vector<Played> all;
  for (auto& lane : results) all.insert(all.end(), lane.begin(), lane.end());
  return all;
}

// The cues a test plays: a share of them, through one server with a sink for each lane, the
// lanes side by side and given about as much sound each. Every cue still goes through a real
// server and the stand-in in real time, and into a sink no other cue reaches: a cue mixed with
// another, or sent to the wrong sink, is not found whole.
struct Share {
  Stack stack;
  int part, parts, lanes;
};

std::string ShareName(const ::testing::TestParamInfo<Share>& info) {
  return std::string(testing::StackName(info.param.stack)) + "_" +
         std::to_string(info.param.part + 1) + "of" + std::to_string(info.param.parts);
}

// The longest cues first, each to the lane with the least sound so far.
std::vector<std::vector<std::string>> Lanes(const Share& share) {
  std::vector<std::pair<double, std::string>> cues;
  for (std::size_t i = static_cast<std::size_t>(share.part); i < kCueNames.size();
       i += static_cast<std::size_t>(share.parts)) {
    const std::string file = (kGame / (kCueNames[i] + ".wav")).string();
    const auto sound = ReadWav(FileBytes(file));
    cues.emplace_back(sound ? sound->Seconds() : 0, file);
  }
  std::sort(cues.rbegin(), cues.rend());
  std::vector<std::vector<std::string>> lanes(static_cast<std::size_t>(share.lanes));
  std::vector<double> seconds(lanes.size(), 0);
  for (const auto& [length, file] : cues) {
    const auto least = static_cast<std::size_t>(std::min_element(seconds.begin(), seconds.end()) -
                                                seconds.begin());
    lanes[least].push_back(file);
    seconds[least] += length;
  }
  return lanes;
}

TEST(WhatWasLost, SaysWhichPartOfACueTheSinkMissed) {
  // A sound that never repeats itself, so that no part of it is found where another belongs.
  std::string cue;
  uint32_t noise = 12345;
  for (int i = 0; i < 4000; ++i) {
    noise = noise * 1103515245 + 12345;
    cue += static_cast<char>(1 + (noise >> 16) % 255);
  }
  const std::string silence(600, '\0');
  const struct {
    std::string heard, said;
  } cases[] = {
      {silence + cue + silence, ""},
      {std::string(2, '\0') + cue.substr(0, 4000 - 882), "its last 20 ms were lost (882 bytes)"},
      {cue.substr(882) + silence, "its first 20 ms were lost (882 bytes)"},
      {cue.substr(0, 2500) + silence + cue.substr(3000), "its last 34 ms were lost (1500 bytes)"},
      {silence, "none of it was heard"},
      {cue.substr(1000, 2000), "none of it was heard"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(testing::WhatWasLost(each.heard, cue), each.said) << each.heard.size();
  }
}

class ThroughASoundStack : public ::testing::TestWithParam<Share> {};

TEST_P(ThroughASoundStack, EveryCueArrivesWholeToItsLastSample) {
  const Share share = GetParam();
  SoundStack stack(share.stack, std::to_string(share.part), share.lanes);
  START_OR_SKIP(stack);
  const auto lanes = Lanes(share);
  const auto played =
      PlayInLanes(stack, lanes, [](const std::string& heard, const std::string& file) {
        return WhatWasLost(heard, fs::path(file).stem().string());
      });
  const std::size_t cues = std::accumulate(
      lanes.begin(), lanes.end(), std::size_t{0},
      [](std::size_t sum, const std::vector<std::string>& lane) { return sum + lane.size(); });
  ASSERT_EQ(played.size(), cues);
  for (const auto& cue : played) {
    SCOPED_TRACE(cue.cue);
    EXPECT_EQ(cue.status, 0);
    EXPECT_EQ(cue.lost, "");
  }
}

// Each stack that keeps real time plays its share of the cues in six lanes at once.
INSTANTIATE_TEST_SUITE_P(
    Cues, ThroughASoundStack,
    ::testing::Values(Share{Stack::kAlsa, 0, 1, 1}, Share{Stack::kPulseAudio, 0, 2, 6},
                      Share{Stack::kPulseAudio, 1, 2, 6}, Share{Stack::kPipeWire, 0, 2, 6},
                      Share{Stack::kPipeWire, 1, 2, 6}, Share{Stack::kPipeWirePulse, 0, 2, 6},
                      Share{Stack::kPipeWirePulse, 1, 2, 6}),
    ShareName);

// A cue whose last 5 ms are a marker unlike the rest: a player or server that drops the end of a
// cue drops the marker. The cues' lengths put the marker at every kind of place in the graph's
// period: filling it, just past its start, straddling it, ending just short of it.
std::string MarkedCue(std::size_t samples) {
  constexpr std::size_t kMarker = 22050 * 5 / 1000;
  std::string sound;
  for (std::size_t i = 0; i < samples; ++i) {
    // A steady tone for the body, a full-scale square wave for the marker.
    const int value =
        i + kMarker < samples ? static_cast<int>(i % 50) * 200 - 5000 : (i % 2 ? 30000 : -30000);
    sound.push_back(static_cast<char>(value & 0xff));
    sound.push_back(static_cast<char>((value >> 8) & 0xff));
  }
  return sound;
}

std::string WavOf(const std::string& sound) {
  std::string bytes = testing::SilentWav(0, 22050);
  auto put = [&](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  };
  put(4, static_cast<uint32_t>(36 + sound.size()));
  put(40, static_cast<uint32_t>(sound.size()));
  return bytes + sound;
}

class MarkedEnd : public ::testing::TestWithParam<Stack> {};

TEST_P(MarkedEnd, TheLastFiveMillisecondsOfACueArriveOnEveryStack) {
  constexpr std::size_t kPeriod = SoundStack::kPipeWireQuantum;
  const std::size_t lengths[] = {16 * kPeriod,       16 * kPeriod + 1,   16 * kPeriod + 110,
                                 16 * kPeriod + 300, 16 * kPeriod + 511, 9 * kPeriod + 7};
  SoundStack stack(GetParam(), "marked", static_cast<int>(std::size(lengths)));
  START_OR_SKIP(stack);
  std::vector<std::vector<std::string>> lanes;
  for (const std::size_t samples : lengths) {
    const std::string file = stack.Path("marked-" + std::to_string(samples) + ".wav");
    std::ofstream(file, std::ios::binary) << WavOf(MarkedCue(samples));
    ASSERT_TRUE(ReadWav(FileBytes(file))) << file;
    lanes.push_back({file});
  }
  const auto played =
      PlayInLanes(stack, lanes, [](const std::string& heard, const std::string& file) {
        const std::string sound = ReadWav(FileBytes(file))->data;
        if (heard.find(sound.substr(sound.size() - 2 * 110)) == std::string::npos) {
          return "the marker never arrived; " + testing::WhatWasLost(heard, sound);
        }
        return testing::WhatWasLost(heard, sound);
      });
  ASSERT_EQ(played.size(), std::size(lengths));
  for (const auto& cue : played) {
    SCOPED_TRACE(cue.cue);
    EXPECT_EQ(cue.status, 0);
    EXPECT_EQ(cue.lost, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Stacks, MarkedEnd,
                         ::testing::Values(Stack::kAlsa, Stack::kPulseAudio, Stack::kPipeWire,
                                           Stack::kPipeWirePulse),
                         [](const auto& info) { return testing::StackName(info.param); });

class WithABrokenAplay : public ::testing::TestWithParam<Stack> {};

TEST_P(WithABrokenAplay, TheCueIsStillHeardThroughTheRunningServer) {
  SoundStack stack(GetParam(), "broken");
  START_OR_SKIP(stack);
  stack.BreakAlsa();
  const std::string horn = (kGame / "horn.wav").string();
  ASSERT_NE(stack.Run({"aplay", "-q", horn}), 0) << "aplay should have no route here";
  ASSERT_EQ(
      stack.Run({kPlayers + "/plany", "-b332255", "-v30", "-k", horn}, "/usr/bin:/bin:" + kPlayers),
      0);
  std::string lost;
  for (int tries = 0; tries < 50 && !(lost = WhatWasLost(stack.Captured(), "horn")).empty();
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(lost, "");
}

INSTANTIATE_TEST_SUITE_P(Servers, WithABrokenAplay,
                         ::testing::Values(Stack::kPulseAudio, Stack::kPipeWire,
                                           Stack::kPipeWirePulse),
                         [](const auto& info) { return testing::StackName(info.param); });

}  // namespace
}  // namespace rw
