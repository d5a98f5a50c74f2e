#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tools/wav_reader.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::SilentWav;

const fs::path kPlayers = fs::path(RIGWAIN_GAME_DIR) / "players";

// A folder of fake system players for each test, and a cue file to play.
class StandInPlayerTest : public ::testing::Test {
 protected:
  fs::path folder;
  fs::path bin;
  fs::path wav;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() /
             ("rigwain-player-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(folder);
    bin = folder / "bin";
    fs::create_directories(bin);
    wav = folder / "horn.wav";
  }
  void TearDown() override { fs::remove_all(folder); }

  void WriteWav(double seconds) { std::ofstream(wav, std::ios::binary) << SilentWav(seconds); }
  // A fake player that writes the words it was given, one a line, and exits with `status`.
  void FakePlayer(const std::string& name, int status = 0) {
    const fs::path script = bin / name;
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder / name).string()
                          << ".args'\nexit " << status << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string WordsGiven(const std::string& name) {
    return FileBytes((folder / name).string() + ".args");
  }

  // Run a stand-in with only `path` to search; returns the seconds it took.
  double Play(const std::string& player, const std::string& options, const std::string& path,
              int* status = nullptr) {
    const std::string command = "PATH='" + path + "' '" + (kPlayers / player).string() + "' " +
                                options + " '" + wav.string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int result = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (status) *status = result;
    return took.count();
  }
};

TEST_F(StandInPlayerTest, AllThreeNamesAreInstalled) {
  for (const char* name : {"wplay", "plany", "playwav"}) {
    EXPECT_EQ(access((kPlayers / name).c_str(), X_OK), 0) << name;
  }
}

TEST_F(StandInPlayerTest, WithNoSystemPlayerItWaitsAsLongAsTheSound) {
  WriteWav(2.0);
  int status = -1;
  const double took = Play("playwav", "-b332255 -v30 -k", bin.string(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_GE(took, 1.8);
  EXPECT_LE(took, 2.2);
}

TEST_F(StandInPlayerTest, PlaysThroughTheFirstSystemPlayerOnThePath) {
  struct Case {
    std::vector<std::string> present;
    std::string used, words;
  };
  const Case cases[] = {
      {{"aplay", "paplay", "ffplay"}, "aplay", "-q\n"},
      {{"paplay", "pw-play"}, "paplay", ""},
      {{"pw-play", "afplay"}, "pw-play", ""},
      {{"afplay", "ffplay"}, "afplay", ""},
      {{"ffplay"}, "ffplay", "-nodisp\n-autoexit\n-loglevel\nquiet\n"},
  };
  WriteWav(3.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.used);
    fs::remove_all(bin);
    fs::create_directories(bin);
    for (const auto& name : c.present) FakePlayer(name);
    // The stand-ins' own folder first: they must look past themselves.
    const double took = Play("wplay", "-b332255 -v30 -k", kPlayers.string() + ":" + bin.string());
    EXPECT_EQ(WordsGiven(c.used), c.words + wav.string() + "\n");
    for (const auto& name : c.present) {
      if (name != c.used) {
        EXPECT_FALSE(fs::exists((folder / name).string() + ".args")) << name;
      }
    }
    EXPECT_LT(took, 2.5) << "it waited as well as playing";
    for (const auto& name : c.present) fs::remove((folder / name).string() + ".args");
  }
}

TEST_F(StandInPlayerTest, APlayerThatFailsStillKeepsThePace) {
  WriteWav(1.0);
  FakePlayer("aplay", 1);
  const double took = Play("plany", "", bin.string());
  EXPECT_EQ(WordsGiven("aplay"), "-q\n" + wav.string() + "\n");
  EXPECT_GE(took, 0.9);
  EXPECT_LE(took, 1.5);
}

TEST_F(StandInPlayerTest, AMissingCueFileIsNotPlayedOrWaitedFor) {
  FakePlayer("aplay");
  int status = 0;
  const double took = Play("wplay", "", bin.string(), &status);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(fs::exists(folder / "aplay.args"));
  EXPECT_LT(took, 1.0);
}

}  // namespace
}  // namespace rw
