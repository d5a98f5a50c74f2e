// The stand-in players through real sound stacks, started headless and private to each test:
// every cue must reach the sink whole, to its last sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/built_cues.h"
#include "tools/sound_stacks.h"
#include "tools/wav_reader.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::kCueNames;
using testing::ReadWav;
using testing::SoundStack;
using testing::Stack;

const fs::path kGame = RIGWAIN_GAME_DIR;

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
  const std::string sound = ReadWav(FileBytes(kGame / (cue + ".wav")))->data;
  // A cue may begin at the very bottom of its swell: look for it from its first sound on.
  const std::size_t from = std::min(sound.find_first_not_of('\0') & ~std::size_t{1}, sound.size());
  const std::string needle = sound.substr(from);
  if (heard.find(needle) != std::string::npos) return "";
  const std::string start = needle.substr(0, std::min<std::size_t>(needle.size(), 2000));
  const std::size_t at = heard.find(start);
  if (at == std::string::npos) return "none of it was heard";
  std::size_t same = 0;
  while (at + same < heard.size() && same < needle.size() && heard[at + same] == needle[same]) {
    ++same;
  }
  return "its last " + std::to_string((needle.size() - same) * 1000 / 2 / 22050) +
         " ms were lost (" + std::to_string(needle.size() - same) + " bytes)";
}

// The cues a test plays: every one, in a few shares so that the stacks that keep real time
// play them side by side.
struct Share {
  Stack stack;
  int part, parts;
};

std::string ShareName(const ::testing::TestParamInfo<Share>& info) {
  return std::string(testing::StackName(info.param.stack)) + "_" +
         std::to_string(info.param.part + 1) + "of" + std::to_string(info.param.parts);
}

class ThroughASoundStack : public ::testing::TestWithParam<Share> {};

TEST_P(ThroughASoundStack, EveryCueArrivesWholeToItsLastSample) {
  const Share share = GetParam();
  SoundStack stack(share.stack, std::to_string(share.part));
  START_OR_SKIP(stack);
  const std::string players = (kGame / "players").string();
  for (std::size_t i = static_cast<std::size_t>(share.part); i < kCueNames.size();
       i += static_cast<std::size_t>(share.parts)) {
    const std::string& cue = kCueNames[i];
    SCOPED_TRACE(cue);
    // As the game runs it: the system's players first, the stand-ins' folder last.
    ASSERT_EQ(stack.Run({players + "/wplay", (kGame / (cue + ".wav")).string()},
                        "/usr/bin:/bin:" + players),
              0);
    // The sink gets the sound a little after the player has handed it over.
    std::string lost;
    for (int tries = 0; tries < 50; ++tries) {
      lost = WhatWasLost(stack.Captured(), cue);
      if (lost.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(lost, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cues, ThroughASoundStack,
    ::testing::Values(Share{Stack::kAlsa, 0, 1}, Share{Stack::kPulseAudio, 0, 4},
                      Share{Stack::kPulseAudio, 1, 4}, Share{Stack::kPulseAudio, 2, 4},
                      Share{Stack::kPulseAudio, 3, 4}, Share{Stack::kPipeWire, 0, 4},
                      Share{Stack::kPipeWire, 1, 4}, Share{Stack::kPipeWire, 2, 4},
                      Share{Stack::kPipeWire, 3, 4}),
    ShareName);

class WithABrokenAplay : public ::testing::TestWithParam<Stack> {};

TEST_P(WithABrokenAplay, TheCueIsStillHeardThroughTheRunningServer) {
  SoundStack stack(GetParam(), "broken");
  START_OR_SKIP(stack);
  stack.BreakAlsa();
  const std::string horn = (kGame / "horn.wav").string();
  ASSERT_NE(stack.Run({"aplay", "-q", horn}), 0) << "aplay should have no route here";
  const std::string players = (kGame / "players").string();
  ASSERT_EQ(
      stack.Run({players + "/plany", "-b332255", "-v30", "-k", horn}, "/usr/bin:/bin:" + players),
      0);
  std::string lost;
  for (int tries = 0; tries < 50 && !(lost = WhatWasLost(stack.Captured(), "horn")).empty();
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(lost, "");
}

INSTANTIATE_TEST_SUITE_P(Servers, WithABrokenAplay,
                         ::testing::Values(Stack::kPulseAudio, Stack::kPipeWire),
                         [](const auto& info) { return testing::StackName(info.param); });

}  // namespace
}  // namespace rw
