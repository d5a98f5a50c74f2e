/*
 * Checks the cue files in the game's folder against the list of cue names: each must be a short,
 * audible mono WAV file. It then runs the synthesizer twice into separate folders and compares
 * both results, byte for byte, with each other and with the files the build left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tools/built_cues.h"
#include "tools/wav_reader.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::kCueNames;
using testing::ReadWav;

// Root mean square, so a full-scale sine gives about 0.707. No samples give 0 instead of a
// division by zero.
double Loudness(const std::vector<double>& samples) {
  double sum = 0;
  for (double s : samples) sum += s * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(CueFilesTest, EveryCueIsAShortAudibleMonoPcmWav) {
  ASSERT_EQ(kCueNames.size(), 41u);
  for (const auto& name : kCueNames) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(RIGWAIN_GAME_DIR) / (name + ".wav");
    ASSERT_TRUE(fs::exists(path)) << path;
    const auto sound = ReadWav(FileBytes(path));
    ASSERT_TRUE(sound.has_value()) << "not a well-formed WAV file";
    EXPECT_EQ(sound->format, 1) << "not PCM";
    EXPECT_EQ(sound->channels, 1);
    EXPECT_TRUE(sound->bitsPerSample == 8 || sound->bitsPerSample == 16);
    EXPECT_TRUE(sound->sampleRate == 11025 || sound->sampleRate == 22050);
    EXPECT_EQ(sound->blockAlign, sound->bitsPerSample / 8);
    EXPECT_EQ(sound->byteRate, sound->sampleRate * sound->blockAlign);
    EXPECT_GE(sound->Seconds(), 0.2);
    EXPECT_LE(sound->Seconds(), 5.0);
    const auto samples = sound->Samples();
    EXPECT_GT(Loudness(samples), 0.05) << "too quiet to hear";
    // Loud enough overall is not enough: every quarter of a cue has something in it, apart
    // from a fading last quarter, so no cue is mostly silence.
    const std::size_t quarter = samples.size() / 4;
    // Division drops the remainder, so up to three extra samples fall into the unchecked last
    // quarter: 10 samples give pieces 0-1, 2-3 and 4-5.
    for (int part = 0; part < 3; ++part) {
      const std::vector<double> piece(samples.begin() + part * quarter,
                                      samples.begin() + (part + 1) * quarter);
      EXPECT_GT(Loudness(piece), 0.005) << "quarter " << part + 1 << " is silent";
    }
  }
}

// The process id keeps runs at the same time apart. Leftovers must go, since the test compares the
// folder's full list of names.
fs::path FreshFolder(const std::string& name) {
  const fs::path folder =
      fs::temp_directory_path() / ("rigwain-cues-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Directory order is unspecified; a set makes two listings comparable.
std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(CueFilesTest, TheSynthesizerWritesTheSameBytesEveryTime) {
  const fs::path first = FreshFolder("first");
  const fs::path second = FreshFolder("second");
  for (const auto& folder : {first, second}) {
    // The quotes keep a path with spaces as one argument for the shell.
    const std::string command =
        std::string("'") + RIGWAIN_CUE_SYNTH + "' '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::set<std::string> expected;
  for (const auto& name : kCueNames) expected.insert(name + ".wav");
  // Equal sets catch an extra file as well as a missing one, before any bytes are compared.
  EXPECT_EQ(FileNames(first), expected);
  EXPECT_EQ(FileNames(second), expected);
  for (const auto& name : expected) {
    EXPECT_EQ(FileBytes(first / name), FileBytes(second / name)) << name << " differs";
    EXPECT_EQ(FileBytes(first / name), FileBytes(fs::path(RIGWAIN_GAME_DIR) / name))
        << name << " differs from the build's";
  }
  fs::remove_all(first);
  fs::remove_all(second);
}

}  // namespace
}  // namespace rw
