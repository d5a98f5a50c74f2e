#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/wav_reader.h"

extern char** environ;

namespace rw {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::ReadWav;
using testing::SilentWav;

const fs::path kPlayers = fs::path(RIGWAIN_GAME_DIR) / "players";

// A cue of `seconds` with something in every sample, so a copy of it can be told from silence.
std::string SoundingWav(double seconds) {
  std::string bytes = SilentWav(seconds);
  for (std::size_t at = 44; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at % 251 + 1);
  return bytes;
}

// A WAV header with the numbers given, followed by `present` bytes of sound.
std::string WavClaiming(uint32_t byteRate, uint32_t dataBytes, std::size_t present) {
  std::string bytes = SilentWav(0);
  auto put = [&](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  };
  put(28, byteRate);
  put(40, dataBytes);
  bytes.append(present, '\x11');
  return bytes;
}

// A listening socket where a sound server keeps its own, or one left behind by a server gone.
class FakeServer {
 public:
  FakeServer(const fs::path& where, bool listening) : path_(where) {
    fs::create_directories(where.parent_path());
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, where.c_str(), sizeof address.sun_path - 1);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 4);
    if (!listening) close(fd_);
    if (!listening) fd_ = -1;
  }
  ~FakeServer() {
    if (fd_ >= 0) close(fd_);
    fs::remove(path_);
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// A folder of fake system players for each test, and a cue file to play. The stand-in runs with
// a runtime folder of the test's own, so no sound server of the machine is found.
class StandInPlayerTest : public ::testing::Test {
 protected:
  fs::path folder;
  fs::path bin;
  fs::path run;
  fs::path wav;
  std::string extraEnvironment;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() /
             ("rigwain-player-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(folder);
    bin = folder / "bin";
    run = folder / "run";
    fs::create_directories(bin);
    fs::create_directories(run);
    wav = folder / "horn.wav";
  }
  void TearDown() override { fs::remove_all(folder); }

  void WriteWav(double seconds) { std::ofstream(wav, std::ios::binary) << SilentWav(seconds); }
  // A fake player that writes the words it was given, one a line, and what it was given to read
  // when told to read standard input; then waits `seconds` and exits with `status`.
  void FakePlayer(const std::string& name, int status = 0, double seconds = 0) {
    const fs::path script = bin / name;
    const std::string out = (folder / name).string();
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out << ".args'\n"
                          << "for last; do :; done\n"
                          << "if [ \"$last\" = - ]; then /bin/cat > '" << out << ".stdin'; fi\n"
                          << "/bin/sleep " << seconds << "\n"
                          << "echo done > '" << out << ".done'\nexit " << status << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string WordsGiven(const std::string& name) {
    return FileBytes((folder / name).string() + ".args");
  }
  bool Ran(const std::string& name) { return fs::exists((folder / name).string() + ".args"); }

  // Run a stand-in with only `path` to search; returns the seconds it took.
  double Play(const std::string& player, const std::string& options, const std::string& path,
              int* status = nullptr) {
    const std::string command =
        "env -u PULSE_SERVER -u PULSE_RUNTIME_PATH -u PIPEWIRE_REMOTE -u PIPEWIRE_RUNTIME_DIR "
        "XDG_RUNTIME_DIR='" +
        run.string() + "' " + extraEnvironment + " PATH='" + path + "' '" +
        (kPlayers / player).string() + "' " + options + " '" + wav.string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int result = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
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

// pw-play is handed the cue's samples on standard input, with its format spelled out, and asked
// for a period of 25 ms (in the cue's samples) while it plays.
const std::string kPipeWireWords = "--rate=11025\n--channels=1\n--format=s16\n--latency=276\n-\n";

TEST_F(StandInPlayerTest, WithNoServerRunningItPlaysThroughTheFirstSystemPlayerOnThePath) {
  struct Case {
    std::vector<std::string> present;
    std::string used, words;
  };
  WriteWav(3.0);
  const Case cases[] = {
      {{"aplay", "paplay", "ffplay"}, "aplay", "-q\n" + wav.string() + "\n"},
      {{"paplay", "pw-play"}, "paplay", wav.string() + "\n"},
      {{"pw-play", "afplay"}, "pw-play", kPipeWireWords},
      {{"afplay", "ffplay"}, "afplay", wav.string() + "\n"},
      {{"ffplay"}, "ffplay", "-nodisp\n-autoexit\n-loglevel\nquiet\n" + wav.string() + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.used);
    fs::remove_all(bin);
    fs::create_directories(bin);
    for (const auto& name : c.present) FakePlayer(name);
    // The stand-ins' own folder first: they must look past themselves.
    const double took = Play("wplay", "-b332255 -v30 -k", kPlayers.string() + ":" + bin.string());
    EXPECT_EQ(WordsGiven(c.used), c.words);
    for (const auto& name : c.present) {
      if (name != c.used) {
        EXPECT_FALSE(Ran(name)) << name;
      }
    }
    EXPECT_LT(took, 2.5) << "it waited as well as playing";
    for (const auto& name : c.present) fs::remove((folder / name).string() + ".args");
  }
}

TEST_F(StandInPlayerTest, TheRunningServersOwnPlayerIsPreferred) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, bool>> sockets;  // where, and whether it answers
    std::string environment, used;
  };
  const Case cases[] = {
      {"PipeWire", {{"pipewire-0", true}}, "", "pw-play"},
      {"PulseAudio", {{"pulse/native", true}}, "", "paplay"},
      {"PipeWire with its PulseAudio server",
       {{"pipewire-0", true}, {"pulse/native", true}},
       "",
       "paplay"},
      {"PulseAudio named in PULSE_SERVER",
       {{"elsewhere", true}},
       "PULSE_SERVER=unix:" + (run / "elsewhere").string(),
       "paplay"},
      {"PipeWire named in PIPEWIRE_REMOTE",
       {{"other-0", true}},
       "PIPEWIRE_REMOTE=other-0",
       "pw-play"},
      {"a PipeWire that has gone", {{"pipewire-0", false}}, "", "aplay"},
      {"a PulseAudio that has gone", {{"pulse/native", false}}, "", "aplay"},
  };
  WriteWav(3.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(bin);
    fs::create_directories(bin);
    for (const char* name : {"aplay", "paplay", "pw-play"}) FakePlayer(name);
    std::vector<std::unique_ptr<FakeServer>> servers;
    for (const auto& [where, answers] : c.sockets) {
      servers.push_back(std::make_unique<FakeServer>(run / where, answers));
    }
    extraEnvironment = c.environment;
    Play("plany", "", bin.string());
    for (const char* name : {"aplay", "paplay", "pw-play"}) {
      EXPECT_EQ(Ran(name), name == c.used) << name;
      fs::remove((folder / name).string() + ".args");
    }
  }
}

// The server drops the part of a cue's last period that does not fill it, so pw-play gets the
// whole sound and then silence: at least the period the graph runs at while the cue plays, as
// the server's settings give it, and little more (the resampler's few samples), since every
// sample of silence is waited for. Where the settings cannot be read, the longest period a
// server runs at by default. The cue is at 11025 Hz; pw-play asks for 276 samples (25 ms).
TEST_F(StandInPlayerTest, PwPlayGetsTheWholeSoundWithOnePeriodOfSilenceAfterIt) {
  struct Case {
    std::string name;
    std::string settings;  // what pw-metadata prints; none: there is no pw-metadata
    double periodSeconds;  // the graph's period while the cue plays
    double mostMore;       // how much more silence than that may be given
  };
  auto settings = [](const std::string& rate, const std::string& minimum,
                     const std::string& maximum, const std::string& forced,
                     const std::string& allowed) {
    auto line = [](const std::string& key, const std::string& value) {
      return "update: id:0 key:'" + key + "' value:'" + value + "' type:''\n";
    };
    return "Found \"settings\" metadata 31\n" + line("clock.rate", rate) +
           line("clock.allowed-rates", allowed) + line("clock.quantum", "1024") +
           line("clock.min-quantum", minimum) + line("clock.max-quantum", maximum) +
           line("clock.force-quantum", forced) + line("clock.force-rate", "0");
  };
  const Case cases[] = {
      {"a desktop's defaults: the period asked for",
       settings("48000", "32", "2048", "0", "[ 48000 ]"), 276.0 / 11025, 0.01},
      {"a period forced by the server", settings("48000", "32", "2048", "4096", "[ 48000 ]"),
       4096.0 / 48000, 0.01},
      {"a server that runs no shorter than 2048",
       settings("48000", "2048", "4096", "0", "[ 48000 ]"), 2048.0 / 48000, 0.01},
      {"a graph that takes up the cue's own rate",
       settings("48000", "32", "2048", "1024", "[ 11025, 48000 ]"), 1024.0 / 11025, 0.01},
      {"a graph at the cue's own rate alone: no resampler to allow for",
       settings("11025", "32", "2048", "0", "[ 11025 ]"), 276.0 / 11025, 0.0005},
      {"no settings to read", "", 2048.0 / 48000, 0.01},
  };
  const std::string cue = SoundingWav(0.5);
  std::ofstream(wav, std::ios::binary) << cue;
  const std::string sound = ReadWav(cue)->data;
  fs::create_directories(folder / "tmp");
  extraEnvironment = "TMPDIR='" + (folder / "tmp").string() + "'";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(bin);
    fs::create_directories(bin);
    FakePlayer("pw-play");
    if (!c.settings.empty()) {
      std::ofstream(bin / "pw-metadata") << "#!/bin/sh\n[ \"$*\" = '-n settings 0' ] || exit 1\n"
                                         << "/bin/cat <<'END'\n"
                                         << c.settings << "END\n";
      fs::permissions(bin / "pw-metadata", fs::perms::owner_all);
    }
    Play("wplay", "", bin.string());
    EXPECT_EQ(WordsGiven("pw-play"), kPipeWireWords);
    const std::string given = FileBytes((folder / "pw-play").string() + ".stdin");
    ASSERT_GE(given.size(), sound.size());
    EXPECT_EQ(given.substr(0, sound.size()), sound);
    const std::string after = given.substr(sound.size());
    const double silence = static_cast<double>(after.size()) / 2 / 11025;
    EXPECT_GE(silence, c.periodSeconds) << "too little silence: the cue's end would be lost";
    EXPECT_LE(silence, c.periodSeconds + c.mostMore) << "more silence than the server needs";
    EXPECT_EQ(after.find_first_not_of('\0'), std::string::npos) << "the padding is not silence";
    EXPECT_TRUE(fs::is_empty(folder / "tmp")) << "the padded copy was left behind";
  }
}

// A server that does not answer pw-metadata costs the cue no more than a second: the silence
// after it is then the longest a server needs by default, and the cue is still played.
TEST_F(StandInPlayerTest, ServerSettingsThatNeverComeAreNotWaitedForLong) {
  WriteWav(0.2);
  FakePlayer("pw-play");
  std::ofstream(bin / "pw-metadata") << "#!/bin/sh\nexec /bin/sleep 30\n";
  fs::permissions(bin / "pw-metadata", fs::perms::owner_all);
  const double took = Play("wplay", "", bin.string());
  EXPECT_LT(took, 1.8);
  const std::string given = FileBytes((folder / "pw-play").string() + ".stdin");
  EXPECT_GE(given.size(), 0.2 * 11025 * 2 + 2 * 2048.0 / 48000 * 11025);
}

TEST_F(StandInPlayerTest, APlayerThatFailsAtOnceMakesWayForTheNext) {
  WriteWav(3.0);
  FakePlayer("aplay", 1);
  FakePlayer("paplay", 0);
  const double took = Play("wplay", "", bin.string());
  EXPECT_TRUE(Ran("aplay"));
  EXPECT_EQ(WordsGiven("paplay"), wav.string() + "\n");
  EXPECT_LT(took, 2.5) << "it waited as well as playing";
}

TEST_F(StandInPlayerTest, APlayerThatFailsStillKeepsThePace) {
  WriteWav(1.0);
  FakePlayer("aplay", 1);
  const double took = Play("plany", "", bin.string());
  EXPECT_EQ(WordsGiven("aplay"), "-q\n" + wav.string() + "\n");
  EXPECT_GE(took, 0.9);
  EXPECT_LE(took, 1.5);
}

TEST_F(StandInPlayerTest, APlayerThatFailsAfterPlayingIsNotFollowedByAnother) {
  WriteWav(1.0);
  FakePlayer("aplay", 1, 0.5);
  FakePlayer("paplay", 0);
  const double took = Play("plany", "", bin.string());
  EXPECT_TRUE(Ran("aplay"));
  EXPECT_FALSE(Ran("paplay")) << "the cue would be heard twice";
  EXPECT_GE(took, 0.9) << "the rest of the sound's time is still kept";
  EXPECT_LE(took, 1.5);
}

// The stand-in itself costs a cue no more than 30 ms beyond what its player takes, and a player
// slow to start is waited for to its end: the next cue never starts over this one. Each is
// timed five times and the fastest counts: the machine may be busy.
TEST_F(StandInPlayerTest, TheStandInAddsNoMoreThan30MsAndWaitsForASlowPlayerToEnd) {
  WriteWav(0.5);
  auto fastest = [&](double playerSeconds) {
    FakePlayer("aplay", 0, playerSeconds);
    double best = 10;
    for (int round = 0; round < 5; ++round) best = std::min(best, Play("wplay", "", bin.string()));
    return best;
  };
  const double prompt = fastest(0.5);
  EXPECT_GE(prompt, 0.5);
  EXPECT_LE(prompt - 0.5, 0.03) << "a player of just the sound's length took " << prompt << " s";
  fs::remove((folder / "aplay").string() + ".done");
  const double slow = fastest(1.0);
  EXPECT_GE(slow, 1.0) << "the game went on while the slow player still played";
  EXPECT_TRUE(fs::exists((folder / "aplay").string() + ".done"));
}

TEST_F(StandInPlayerTest, APlayerThatNeverEndsIsEndedAfterTheSoundsTime) {
  WriteWav(0.2);
  // Deaf to a polite request: it must be made to stop.
  const fs::path pidFile = folder / "pid";
  std::ofstream(bin / "aplay") << "#!/bin/sh\ntrap '' TERM\necho $$ > '" << pidFile.string()
                               << "'\nexec /bin/sleep 100\n";
  fs::permissions(bin / "aplay", fs::perms::owner_all);
  // The game waits for its player, but not for ever: a few seconds past the sound, then a
  // polite request, then the end.
  const double took = Play("wplay", "", bin.string());
  EXPECT_GE(took, 0.2);
  EXPECT_LT(took, 8.0);
  pid_t player = 0;
  std::ifstream(pidFile) >> player;
  ASSERT_GT(player, 0);
  bool gone = false;
  for (int tries = 0; tries < 200 && !gone; ++tries) {
    gone = kill(player, 0) != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone) << "the player still runs";
  if (!gone) kill(player, SIGKILL);
}

// Ctrl-Z in the game stops the stand-in and its player together; after fg, however long the
// stop, the player goes on to the end of the cue instead of being taken for one that hangs.
TEST_F(StandInPlayerTest, TimeStoppedIsNotCountedAgainstThePlayer) {
  WriteWav(0.2);
  FakePlayer("aplay", 0, 2.0);
  const std::string command = "XDG_RUNTIME_DIR='" + run.string() + "' PATH='" + bin.string() +
                              "' '" + (kPlayers / "wplay").string() + "' '" + wav.string() + "'";
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t shell = -1;
  ASSERT_EQ(posix_spawn(&shell, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ),
            0);
  posix_spawnattr_destroy(&attributes);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Ran("aplay"));
  // Stopped for longer than any player is given beyond a cue this short.
  kill(-shell, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::seconds(7));
  kill(-shell, SIGCONT);
  waitpid(shell, nullptr, 0);
  for (int tries = 0; tries < 150 && !fs::exists((folder / "aplay").string() + ".done"); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(fs::exists((folder / "aplay").string() + ".done")) << "the player was ended";
}

TEST_F(StandInPlayerTest, AMissingCueFileIsNotPlayedOrWaitedFor) {
  FakePlayer("aplay");
  int status = 0;
  const double took = Play("wplay", "", bin.string(), &status);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(Ran("aplay"));
  EXPECT_LT(took, 1.0);
}

// With no player to play it, the stand-in waits for the sound that is really in the file and
// never for what a header claims; a file that is not a plain file is not opened for reading.
TEST_F(StandInPlayerTest, ABadCueFileCostsNoMoreThanTheSoundInIt) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
    double atLeast, atMost;
    bool played;
  };
  const Case cases[] = {
      {"two gigabytes claimed at one byte a second, none there",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << WavClaiming(1, 0x80000000u, 0);
       },
       0, 0.5, true},
      {"two gigabytes claimed, half a second there",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << WavClaiming(22050, 0x80000000u, 11025);
       },
       0.45, 0.8, true},
      {"a data chunk cut short: three seconds claimed, half a second there",
       [](const fs::path& p) {
         std::string bytes = SilentWav(3.0, 11025);
         bytes.resize(44 + 11025);
         std::ofstream(p, std::ios::binary) << bytes;
       },
       0.45, 0.8, true},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, 0, 0.5, false},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, 0, 0.5, false},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, 0, 0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(wav);
    c.make(wav);
    // A player that fails at once: the stand-in then keeps the time itself.
    FakePlayer("aplay", 1);
    const double took = Play("wplay", "", bin.string());
    EXPECT_GE(took, c.atLeast);
    EXPECT_LE(took, c.atMost);
    EXPECT_EQ(Ran("aplay"), c.played);
    fs::remove((folder / "aplay").string() + ".args");
  }
}

}  // namespace
}  // namespace rw
