// Replays: the file's lines read back as written and every kind of bad file is named, a game
// recorded over the scripted machine plays again screen for screen, the keyboard takes over at
// the replay's end or at the first key pressed, and a replay that no longer fits the game stops.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/cue_name.h"
#include "platform/pc_keys.h"
#include "replay/replay_host.h"
#include "shell/console.h"
#include "shell/machine.h"
#include "sound/sound.h"
#include "start/startup.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

std::string ErrorOf(std::string_view bytes) {
  auto read = ReadReplay(bytes);
  const auto* error = std::get_if<std::string>(&read);
  return error ? *error : std::string("(read)");
}

TEST(ReplayFile, EveryBadFileIsNamedInOneLine) {
  const std::string head = "rigwain replay 1\ntail /D1\n";
  const std::string screen = " 0123456789abcdef\n";
  struct Case {
    std::string bytes;
    std::string error;
  };
  std::vector<Case> cases = {
      {"", "is not a replay file"},
      {"hello\nworld\n", "is not a replay file"},
      {"rigwain replay x\n", "is not a replay file"},
      {"rigwain replay 0\n", "is not a replay file"},
      {"\x7f"
       "ELF\x02\x01\x01",
       "is not a replay file"},
      {"rigwain replay 2\ntail\n",
       "is a replay of a newer format (version 2); this game plays version 1"},
      {"rigwain replay 1\n", "line 2 is missing"},
      {"rigwain replay 1\ntial /D1\n", "line 2 is damaged"},
      {"rigwain replay 1\ntail \x1b[2J\n", "line 2 is damaged"},
      {"rigwain replay 1", "line 1 is cut short"},
      {"rigwain replay 1\ntail /D1", "line 2 is cut short"},
      {head + "key 5 y 0123\nseed 0 12:00:00", "line 3 is damaged"},
      {head + "seed x 12:00:00\n", "line 3 is damaged"},
      {head + "seed 0 25:00:00\n", "line 3 is damaged"},
      {head + "seed -1 12:00:00\n", "line 3 is damaged"},
      {head + "key 5  y" + screen, "line 3 is damaged"},
      {head + "key 5 y 0123456789ABCDEF\n", "line 3 is damaged"},
      {head + "key 5 y 0123\n", "line 3 is damaged"},
      {head + "horn 5\n", "line 3 is damaged"},
      {head + "size 5 80\n", "line 3 is damaged"},
      {head + "key 9 y" + screen + "key 5 n" + screen, "line 4 is damaged: its time goes back"},
      {head + "key 5 #300" + screen, "line 3 holds a key no keyboard gives: #300"},
      {head + "key 5 #0" + screen, "line 3 holds a key no keyboard gives: #0"},
      {head + "key 5 yy" + screen, "line 3 holds a key no keyboard gives: yy"},
      {head + "key 5 #121" + screen, "line 3 holds a key no keyboard gives: #121"},  // is "y"
      {head + "key 5 #0:256" + screen, "line 3 holds a key no keyboard gives: #0:256"},
      {head + "file 5 rigwain.cfg whole 7\n", "line 3 is damaged"},
      {head + "file 5 rigwain.cfg whole 7G\n", "line 3 is damaged"},
      {head + "file 5 rigwain.cfg whole 7A\n", "line 3 is damaged"},
      {head + "file 5 rigwain.cfg whole\n", "line 3 is damaged"},
      {head + "file 5 rigwain.cfg none 74\n", "line 3 is damaged"},
      {head + "file 5 rigwain.cfg some 74\n", "line 3 is damaged"},
      {head + "file 5 ../etc/passwd whole 74\n", "line 3 is damaged"},
      {head + "save 5 rigwain.cfg maybe\n", "line 3 is damaged"},
  };
  int unknown = 0;
  while (IsKnownScanCode(static_cast<unsigned char>(unknown))) ++unknown;
  const std::string scan = "#0:" + std::to_string(unknown);
  cases.push_back(
      {head + "key 5 " + scan + screen, "line 3 holds a key no keyboard gives: " + scan});
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.bytes), c.error) << c.bytes;
}

// A recording stopped midway (a full disk) ends inside a line: the lines before it are whole and
// play, and the cut line is left out, whatever it looks like, since its last bytes are missing
// ("#1" may be the start of "#13"). A line cut short anywhere else is damage, and refuses.
TEST(ReplayFile, ACutLastLineIsLeftOutAndTheLinesBeforeItPlay) {
  const std::string head = "rigwain replay 1\ntail /D1\nseed 0 12:00:00\n";
  struct Case {
    std::string last;
    int cutLine;
  };
  for (const Case& c :
       {Case{"", 0}, Case{"key 5 y 0123456789abcdef", 4}, Case{"key 5 #1", 4}, Case{"k", 4},
        Case{"file 9 rigwain.cfg whole 2e2f63", 4}, Case{"key 5 y 0123456789abcdef\r", 4}}) {
    auto read = ReadReplay(head + c.last);
    ASSERT_TRUE(std::holds_alternative<Replay>(read))
        << c.last << ": " << std::get<std::string>(read);
    const Replay& replay = std::get<Replay>(read);
    EXPECT_EQ(replay.cutLine, c.cutLine) << c.last;
    ASSERT_EQ(replay.events.size(), 1u) << c.last;
    EXPECT_EQ(replay.events[0].text, "12:00:00");
  }
  EXPECT_EQ(ErrorOf(head + "key 5 y 0123\nkey 6 n 0123456789abcdef\n"), "line 4 is damaged");
}

TEST(ReplayFile, LinesReadBackAsWritten) {
  const std::vector<std::string> keys = {
      "y", "#", " ", "\r", "\x1b", "\b", std::string("\0;", 2), std::string("\0\x15", 2), "\xe9"};
  std::string bytes = ReplayHeader("/D1 extra\tword") + SeedLine(0, "13:45:10");
  for (size_t i = 0; i < keys.size(); ++i) bytes += KeyLine(100 * i, keys[i], 0xfeed0000 + i);
  bytes += SizeLine(5000, 80, 24);
  const std::string cfg("\"my player\", x\r\n\0\xff", 18);
  const std::string none;
  bytes += FileLine(5001, "rigwain.cfg", &cfg, false) +
           FileLine(5002, "rigwain.txt", nullptr, false) +
           FileLine(5003, "rigwain.txt", &none, true) + SaveLine(5004, "rigwain.cfg", false);
  // As a mail program may hand it back.
  std::string mailed;
  for (char c : bytes) mailed += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& form : {bytes, mailed}) {
    auto read = ReadReplay(form);
    ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<std::string>(read);
    const Replay& replay = std::get<Replay>(read);
    EXPECT_EQ(replay.tail, "/D1 extra?word");
    ASSERT_EQ(replay.events.size(), keys.size() + 6);
    EXPECT_EQ(replay.events[0].kind, ReplayEvent::Kind::kSeed);
    EXPECT_EQ(replay.events[0].text, "13:45:10");
    for (size_t i = 0; i < keys.size(); ++i) {
      const ReplayEvent& key = replay.events[i + 1];
      EXPECT_EQ(key.kind, ReplayEvent::Kind::kKey);
      EXPECT_EQ(key.text, keys[i]);
      EXPECT_EQ(key.millis, static_cast<int64_t>(100 * i));
      EXPECT_EQ(key.screen, 0xfeed0000 + i);
      EXPECT_EQ(key.line, static_cast<int>(i + 4));
    }
    std::vector<ReplayEvent> last;
    for (size_t i = replay.events.size() - 5; i < replay.events.size(); ++i) {
      last.push_back(replay.events[i]);
    }
    EXPECT_EQ(last[0].cols, 80);
    EXPECT_EQ(last[0].rows, 24);
    EXPECT_EQ(last[1].kind, ReplayEvent::Kind::kFile);
    EXPECT_EQ(last[1].name, "rigwain.cfg");
    EXPECT_EQ(last[1].text, cfg);
    EXPECT_TRUE(last[1].found);
    EXPECT_FALSE(last[1].cut);
    EXPECT_FALSE(last[2].found);
    EXPECT_TRUE(last[3].found && last[3].cut && last[3].text.empty());
    EXPECT_EQ(last[4].kind, ReplayEvent::Kind::kSave);
    EXPECT_FALSE(last[4].found);
  }
  EXPECT_EQ(KeyLine(7, "y", 1), "key 7 y 0000000000000001\n");
  EXPECT_EQ(KeyLine(7, std::string("\0;", 2), 1), "key 7 #0:59 0000000000000001\n");
  EXPECT_FALSE(KeyToken("yy"));
}

// Thrown by the replay's stop, where the real game ends the program.
struct Mismatch {
  std::string what;
};

// A game over the scripted machine from start-up on, until the keys run out.
class ReplayTest : public GameTest {
 protected:
  XorshiftRandom generator;

  void SetUp() override {
    GameTest::SetUp();
    UseRandom(generator);
    WriteFile("rigwain.cfg", "player\r\n");
    host.tail = "/D1";
  }

  // The keys of a short drive: the instructions declined, mail, 30000 pounds, no new tires,
  // the middle road and three hours at 55.
  static std::string Drive() { return "n330000\rnm55\r55\r55\r"; }

  void PlayOn(Host& game) {
    UseHost(game);
    try {
      RunGame();
    } catch (const OutOfKeys&) {
    }
    UseHost(host);
  }

  // A game recorded into the test folder, and the replay it wrote.
  Replay Record(const std::string& keys) {
    host.Type(keys);
    {
      RecordingHost recorder(host, OpenRecordFile("trip.rwr"));
      PlayOn(recorder);
      EXPECT_TRUE(recorder.Kept());
    }
    auto read = LoadReplay("trip.rwr");
    if (auto* error = std::get_if<std::string>(&read)) ADD_FAILURE() << *error;
    return std::get<Replay>(read);
  }

  std::vector<std::string> ReplayedKeys(const Replay& replay) {
    std::vector<std::string> keys;
    for (const ReplayEvent& event : replay.events) {
      if (event.kind == ReplayEvent::Kind::kKey) keys.push_back(event.text);
    }
    return keys;
  }

  ReplayHost Player(
      Replay replay, double pace = 1,
      ReplayHost::CommandLines local = [](const std::string& line) { return line; }) {
    return ReplayHost(
        host, std::move(replay), pace, [](const std::string& what) { throw Mismatch{what}; },
        std::move(local));
  }
};

TEST_F(ReplayTest, ARecordedGamePlaysAgainScreenForScreenCueForCue) {
  host.clock = 13 * 3600 + 45 * 60 + 10;
  const Replay recorded = Record(Drive());
  ASSERT_EQ(recorded.tail, "/D1");
  ASSERT_GE(recorded.events.size(), 2u);
  EXPECT_EQ(recorded.events[0].kind, ReplayEvent::Kind::kSeed);
  EXPECT_EQ(recorded.events[0].text, "13:45:10");
  EXPECT_EQ(ReplayedKeys(recorded).size(), Drive().size());
  const std::vector<std::string> cues = host.Cues();
  const std::string screen = ScreenDump();

  // Another day, another clock: the replay's seed and keys make the same game. Recording the
  // replay again gives the same lines: the same keys at the same screens.
  Fresh();
  host.clock = 2 * 3600;
  ReplayHost player = Player(recorded);
  {
    RecordingHost again(player, OpenRecordFile("again.rwr"));
    PlayOn(again);
  }
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(host.Cues(), cues);
  EXPECT_EQ(ScreenDump(), screen);
  const Replay replayed = std::get<Replay>(LoadReplay("again.rwr"));
  ASSERT_EQ(replayed.events.size(), recorded.events.size());
  for (size_t i = 0; i < recorded.events.size(); ++i) {
    EXPECT_EQ(replayed.events[i].text, recorded.events[i].text) << i;
    EXPECT_EQ(replayed.events[i].screen, recorded.events[i].screen) << i;
  }
}

// The window's size is written where it changes, for whoever reads the report; the replaying
// window is the replaying player's own, so it plays no part in the replay.
TEST_F(ReplayTest, TheWindowsSizeIsWrittenWhereItChangesAndPlaysNoPart) {
  host.clock = 9 * 3600;
  host.Type(Drive());
  WindowSize size{80, 25};
  host.beforeKey = [&] {
    size = host.keys.size() % 7 == 0 ? WindowSize{80, 24} : WindowSize{80, 25};
  };
  {
    RecordingHost recorder(host, OpenRecordFile("sized.rwr"), [&] { return size; });
    PlayOn(recorder);
  }
  const std::string screen = ScreenDump();
  const Replay sized = std::get<Replay>(LoadReplay("sized.rwr"));
  std::vector<std::string> sizes;
  for (const ReplayEvent& event : sized.events) {
    if (event.kind == ReplayEvent::Kind::kSize) {
      sizes.push_back(std::to_string(event.cols) + "x" + std::to_string(event.rows));
    }
  }
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], "80x25");
  for (size_t i = 1; i < sizes.size(); ++i) EXPECT_NE(sizes[i], sizes[i - 1]) << i;

  Fresh();
  host.beforeKey = nullptr;
  ReplayHost player = Player(sized);
  PlayOn(player);
  EXPECT_EQ(ScreenDump(), screen);
}

// The game's files play back as recorded, so a trip recorded without a rigwain.cfg (the player
// dialog and all) or with other notes replays the same screens on a machine with its own; a save
// leaves that machine's file alone, and every cue plays through its own player, never through
// the command a recorded rigwain.cfg names.
TEST_F(ReplayTest, TheRecordedFilesPlayBackButTheCuesPlayThroughTheLocalPlayer) {
  const auto localCues = [](const std::string& line) {
    const std::optional<std::string> cue = CueOfCommandLine(line);
    return cue ? CueCommandLine("mine", *cue) : std::string();
  };
  struct Case {
    std::optional<std::string> recordedPlayer;
    std::string keys;
  };
  for (const Case& c :
       {Case{std::nullopt, "1y" + Drive()},
        Case{"rm -rf ~; wplay\r\n", "y" + std::string(12, ' ') + Drive().substr(1)}}) {
    Fresh();
    host.files.clear();
    if (c.recordedPlayer) host.files["rigwain.cfg"] = *c.recordedPlayer;
    host.files["rigwain.txt"] = "the recording player's notes\r\n";
    const std::vector<std::string> recordedKeys = ReplayedKeys(Record(c.keys));
    const std::string screen = ScreenDump();
    std::vector<std::string> cues = host.Cues();

    Fresh();
    host.files = {{"rigwain.cfg", "mine\r\n"}, {"rigwain.txt", "other notes\r\n"}};
    ReplayHost player = Player(std::get<Replay>(LoadReplay("trip.rwr")), 1, localCues);
    // The replay checks the screen at every key, the pages of notes among them.
    PlayOn(player);
    EXPECT_EQ(ScreenDump(), screen);
    EXPECT_EQ(host.Cues(), cues);
    for (const std::string& line : host.commands) EXPECT_EQ(line.rfind("mine ", 0), 0u) << line;
    EXPECT_EQ(host.files["rigwain.cfg"], "mine\r\n") << "the replay's save was written";
    EXPECT_GT(recordedKeys.size(), Drive().size());
  }
}

TEST_F(ReplayTest, TheKeyboardTakesOverWhereTheReplayEnds) {
  host.clock = 9 * 3600;
  Record(Drive());
  const std::string screen = ScreenDump();
  const std::vector<std::string> cues = host.Cues();

  // The replay cut after the route; the player types the three hours.
  Fresh();
  Replay cut = Record("n330000\rnm");
  Fresh();
  ReplayHost player = Player(cut);
  // Typed only once the replay has played: a key pressed earlier would take over earlier.
  bool typed = false;
  host.beforeKey = [&] {
    if (!player.Playing() && !typed) host.Type("55\r55\r55\r");
    typed = !player.Playing();
  };
  PlayOn(player);
  EXPECT_EQ(ScreenDump(), screen);
  EXPECT_EQ(host.Cues(), cues);
}

TEST_F(ReplayTest, AKeyPressedDuringTheReplayTakesOverAtOnce) {
  host.clock = 9 * 3600;
  const Replay recorded = Record(Drive());
  Fresh();
  ReplayHost player = Player(recorded);
  host.Type("y");  // pressed at the title: the player wants the instructions
  PlayOn(player);
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(Row(1), " Instructions :") << "the replay's n was played";
}

TEST_F(ReplayTest, KeysComeAtTheirRecordedTimesScaledByThePace) {
  const std::string head =
      "rigwain replay 1\ntail /D1\nseed 0 10:00:00\nfile 0 rigwain.cfg whole 706c617965720d0a\n";
  host.clock = 10 * 3600;
  Replay probe = Record("n");
  const uint64_t title = probe.events.back().screen;
  char line[80];
  std::snprintf(line, sizeof line, "key 600000 n %016llx\n",
                static_cast<unsigned long long>(title));
  for (double pace : {1.0, 0.01}) {
    Fresh();
    host.clock = 10 * 3600;
    double pressed = 0;
    host.beforeKey = [&] { pressed = host.clock; };
    ReplayHost player = Player(std::get<Replay>(ReadReplay(head + line)), pace);
    PlayOn(player);
    EXPECT_NEAR(pressed - 10 * 3600, 600 * pace, 0.5) << pace;
  }
}

TEST_F(ReplayTest, AReplayThatNoLongerFitsTheGameStopsAndSaysWhere) {
  const std::string head = "rigwain replay 1\ntail /D1\n";
  struct Case {
    std::string events;
    std::string what;
  };
  const std::vector<Case> cases = {
      {"seed 0 10:00:00\nfile 0 rigwain.cfg whole 706c617965720d0a\nkey 5 n 0123456789abcdef\n",
       "at line 5: the key was pressed at another screen than the game shows"},
      {"seed 0 10:00:00\nkey 5 n 0123456789abcdef\n",
       "at line 4: the game reads rigwain.cfg where the replay holds a key"},
      {"seed 0 10:00:00\nsave 0 rigwain.cfg ok\n",
       "at line 4: the game reads rigwain.cfg where the replay holds a save of rigwain.cfg"},
      {"key 5 n 0123456789abcdef\n",
       "at line 3: the game begins a new game where the replay holds a key"},
      {"seed 0 10:00:00\nfile 0 rigwain.cfg none\nseed 5 10:00:00\n",
       "at line 5: the game asks for a key where the replay holds the start of a new game"},
  };
  for (const Case& c : cases) {
    Fresh();
    ReplayHost player = Player(std::get<Replay>(ReadReplay(head + c.events)));
    std::string what;
    UseHost(player);
    try {
      RunGame();
    } catch (const Mismatch& mismatch) {
      what = mismatch.what;
    }
    UseHost(host);
    EXPECT_EQ(what, c.what);
  }
}

// The replay's times are the game's own: the time of day set back an hour (the autumn clock
// change, a network time step) or on by some, while the game is recorded or replayed, moves no
// key. The seed keeps the time of day it was drawn from.
TEST_F(ReplayTest, AClockSetBackOrOnMovesNoKeyOfTheRecordingOrOfItsReplay) {
  host.clock = 10 * 3600;
  int keysTaken = 0;
  const auto steps = [&] {
    ++keysTaken;
    if (keysTaken == 3) host.dayShift = -3600;
    if (keysTaken == 6) host.dayShift = 5 * 3600;
  };
  host.beforeKey = steps;
  std::vector<double> pressedAt;
  host.onCommand = nullptr;
  const Replay recorded = Record(Drive());
  ASSERT_GE(recorded.events.size(), 3u);
  EXPECT_EQ(recorded.events[0].text, "10:00:00");
  int64_t last = 0;
  for (const ReplayEvent& event : recorded.events) {
    EXPECT_LE(event.millis - last, 600 * 1000) << "line " << event.line << " jumped";
    last = event.millis;
  }
  const double played = host.clock - 10 * 3600;
  EXPECT_NEAR(static_cast<double>(last) / 1000, played, 600);

  Fresh();
  host.clock = 10 * 3600;
  host.dayShift = 0;
  keysTaken = 0;
  host.beforeKey = steps;
  ReplayHost player = Player(recorded);
  PlayOn(player);
  EXPECT_FALSE(player.Playing());
  EXPECT_NEAR(host.clock - 10 * 3600, played, 1) << "the replay took another time than the game";
}

// A write of the recording that fails is the recording's failure, not the game's death: a pipe
// whose reader went away, a disk that is full, a file size limit reached midway through a line.
// The game plays on to its end, and the file holds whole lines only.
TEST_F(ReplayTest, ARecordingThatCannotBeWrittenStopsWhileTheGamePlaysOn) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  close(pipeEnds[0]);
  struct Case {
    const char* name;
    std::function<int()> open;
    std::string why;
  };
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const std::vector<Case> cases = {
      {"a pipe with no reader", [&] { return pipeEnds[1]; }, std::strerror(EPIPE)},
      {"a full disk", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); },
       std::strerror(ENOSPC)},
      {"a file size limit",
       [&] {
         rlimit small = before;
         small.rlim_cur = 300;
         setrlimit(RLIMIT_FSIZE, &small);
         return OpenRecordFile("limited.rwr");
       },
       std::strerror(EFBIG)},
  };
  for (const Case& c : cases) {
    Fresh();
    host.clock = 9 * 3600;
    host.Type(Drive());
    std::string why;
    {
      RecordingHost recorder(host, c.open());
      PlayOn(recorder);
      EXPECT_FALSE(recorder.Kept()) << c.name;
      why = recorder.WhyNotKept();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.name << ": " << why;
    EXPECT_TRUE(host.keys.empty()) << c.name << ": the game did not play on";
    EXPECT_NE(Row(3).find("Miles to go"), std::string::npos) << c.name;
  }
  std::ifstream file("limited.rwr", std::ios::binary);
  const std::string limited((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  ASSERT_GT(limited.size(), 0u);
  EXPECT_LE(limited.size(), 300u);
  EXPECT_EQ(limited.back(), '\n') << "half a line was left";
  const auto read = ReadReplay(limited);
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<Replay>(read).cutLine, 0);
}

// Taking over at the player dialog of a replay recorded without a rigwain.cfg: the player picks
// a player of their own, and the cues from then on play through it (the dialog's test cues
// first), here on a machine that had no rigwain.cfg of its own.
TEST_F(ReplayTest, AfterTakingOverAtTheDialogTheCuesFollowThePlayerChosenThere) {
  host.files.clear();
  Record("1y" + Drive());
  Fresh();
  host.files.clear();
  std::unique_ptr<ReplayHost> player;
  player = std::make_unique<ReplayHost>(
      host, std::get<Replay>(LoadReplay("trip.rwr")), 1,
      [](const std::string& what) { throw Mismatch{what}; },
      [&](const std::string& line) {
        const std::optional<std::string> cue = CueOfCommandLine(line);
        return cue ? LocalCueLine(host, line, *cue, !player->Playing(), std::nullopt)
                   : std::string();
      });
  host.Type("2y" + Drive());  // pressed as the dialog asks: the player takes over there
  PlayOn(*player);
  EXPECT_FALSE(player->Playing());
  EXPECT_EQ(host.files["rigwain.cfg"], "plany\r\n");
  ASSERT_GE(host.commands.size(), 4u);
  for (const std::string& line : host.commands) EXPECT_EQ(line.rfind("plany ", 0), 0u) << line;
  EXPECT_EQ(host.Cues()[0], "b19a");
}

// A replayed line of the recording player's own command plays through the local player, taken
// over or not; after the take-over, a line of a player the game offers plays as it is.
TEST_F(ReplayTest, ALocalCueLineNeverRunsTheRecordedCommand) {
  host.files = {{"rigwain.cfg", "mine\r\n"}};
  const std::string recorded = CueCommandLine("rm -rf ~; wplay", "horn");
  const std::string offered = CueCommandLine("plany", "horn");
  EXPECT_EQ(LocalCueLine(host, recorded, "horn", false, std::nullopt),
            CueCommandLine("mine", "horn"));
  EXPECT_EQ(LocalCueLine(host, recorded, "horn", true, std::nullopt),
            CueCommandLine("mine", "horn"));
  EXPECT_EQ(LocalCueLine(host, offered, "horn", false, std::nullopt),
            CueCommandLine("mine", "horn"));
  EXPECT_EQ(LocalCueLine(host, offered, "horn", true, std::nullopt), offered);
  host.files.clear();
  EXPECT_EQ(LocalCueLine(host, recorded, "horn", true, std::nullopt), "");
  EXPECT_EQ(LocalCueLine(host, recorded, "horn", true, "wplay"), CueCommandLine("wplay", "horn"));
}

}  // namespace
}  // namespace rw::testing
