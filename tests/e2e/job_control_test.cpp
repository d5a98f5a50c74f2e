// Ctrl-Z and fg the way players start the game: through `make play` and through a wrapping
// `sh -c`, from bash and from dash. The wrapper stops (or dies) at once and the shell takes the
// terminal back while the game is still giving it back, so the game must manage that from the
// background, and one fg must always bring it back. A race shows only sometimes: each shell
// and wrapper gets several rounds in one run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "replay/replay_file.h"

namespace rw::e2e {
namespace {

const char kQuestion[] = " Would you like to read the instructions ( Y or N )";
constexpr int kRounds = 6;

// The terminal's modes as the pane's terminal device has them now.
std::optional<termios> PaneModes(TmuxSession& tmux) {
  const std::string tty = tmux.Display("#{pane_tty}");
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  termios modes{};
  const bool read = tcgetattr(fd, &modes) == 0;
  close(fd);
  return read ? std::optional<termios>(modes) : std::nullopt;
}

bool Cooked(const std::optional<termios>& modes) {
  return modes && (modes->c_lflag & ICANON) && (modes->c_lflag & ECHO);
}
bool Raw(const std::optional<termios>& modes) {
  return modes && !(modes->c_lflag & ICANON) && !(modes->c_lflag & ECHO);
}

// Whether this machine shows its processes under /proc, which the tests read their states from.
bool HasProc() { return std::filesystem::exists("/proc/self/stat"); }

#define RIGWAIN_REQUIRE_PROC()                                                                 \
  do {                                                                                         \
    if (!HasProc())                                                                            \
      GTEST_SKIP() << "\n*** no /proc here: the process states cannot be read, SKIPPED ***\n"; \
  } while (0)

struct ProcessState {
  std::string name;
  char state;  // 'S' asleep, 'R' running, 'T' stopped, 'Z' ended but not yet reaped
  int parent;
};

// Every process below `ancestor`, with its name and run state.
std::map<int, ProcessState> Descendants(int ancestor) {
  std::map<int, int> parentOf;
  std::map<int, ProcessState> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) {
      continue;
    }
    const int pid = std::atoi(name.c_str());
    parentOf[pid] = std::atoi(line.c_str() + close + 4);
    all[pid] = {line.substr(open + 1, close - open - 1), line[close + 2], parentOf[pid]};
  }
  std::map<int, ProcessState> below;
  for (const auto& [pid, what] : all) {
    for (int up = parentOf[pid]; up > 1; up = parentOf.count(up) ? parentOf[up] : 0) {
      if (up == ancestor) {
        below[pid] = what;
        break;
      }
    }
  }
  return below;
}

// The run states of the game processes under the pane's shell.
std::vector<char> GameStates(int shellPid) {
  std::vector<char> states;
  for (const auto& [pid, what] : Descendants(shellPid)) {
    if (what.name == "rigwain") states.push_back(what.state);
  }
  return states;
}

// The screen with lines the shell's message wrapped over joined again: it may print "Stopped"
// at the end of the game's last line, before the game has moved the cursor below it.
std::string JoinedScreen(TmuxSession& tmux) {
  return tmux.Tmux({"capture-pane", "-p", "-J", "-t", "main"}).output;
}

bool AllStopped(const std::vector<char>& states) {
  if (states.empty()) return false;
  for (char state : states) {
    if (state != 'T') return false;
  }
  return true;
}

struct Start {
  const char* name;
  const char* shell;  // an interactive shell with job control
  const char* line;   // how the player starts the game from it
};

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

class SuspendRounds : public ::testing::TestWithParam<Start> {};

TEST_P(SuspendRounds, OneFgAlwaysBringsTheGameBackRedrawnAndRaw) {
  RIGWAIN_REQUIRE_TMUX();
  RIGWAIN_REQUIRE_PROC();
  const Start start = GetParam();
  GameFolder folder(RIGWAIN_BINARY);
  folder.WriteFile("rigwain.cfg", "true\r\n");
  // The shape of the README's `make play`: make runs a shell that runs the game.
  folder.WriteFile("Makefile", "play:\n\tcd . && ./rigwain $(ARGS)\n");
  // No line editing: the shell reads its commands in the modes the game gave back.
  TmuxSession tmux(std::string("env -u ENV PS1='$ ' LC_ALL=C.UTF-8 ") + start.shell,
                   folder.Path().string());
  ASSERT_TRUE(tmux.WaitForText("$", 10)) << tmux.Screen();
  const int shellPid = std::atoi(tmux.Display("#{pane_pid}").c_str());
  tmux.Type(start.line);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText(kQuestion, 30)) << tmux.Screen();

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    tmux.SendKeys({"C-z"});
    ASSERT_TRUE(tmux.WaitUntil(
        [&] {
          return JoinedScreen(tmux).find("Stopped") != std::string::npos &&
                 AllStopped(GameStates(shellPid));
        },
        10))
        << tmux.Screen();
    EXPECT_TRUE(Cooked(PaneModes(tmux))) << "stopped in raw mode\n" << tmux.Screen();
    EXPECT_TRUE(tmux.CursorVisible());

    tmux.Type("fg");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitUntil(
        [&] {
          return tmux.TextAt(2, 37, 8) == " Rigwain" &&
                 tmux.Row(24).find(kQuestion) != std::string::npos &&
                 tmux.Screen().find("Stopped") == std::string::npos && Raw(PaneModes(tmux));
        },
        10))
        << "one fg did not bring the game back\n"
        << tmux.Screen();
    const std::vector<char> states = GameStates(shellPid);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NE(states[0], 'T') << "stopped again after fg";
  }

  // Ctrl-C reaches the wrapper too, which ends at once: the terminal is still given back.
  tmux.SendKeys({"C-c"});
  ASSERT_TRUE(tmux.WaitUntil([&] { return GameStates(shellPid).empty(); }, 10)) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitUntil([&] { return Cooked(PaneModes(tmux)); }, 5)) << tmux.Screen();
  EXPECT_TRUE(tmux.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Wrappers, SuspendRounds,
    ::testing::Values(Start{"MakePlayFromBash", "bash --norc --noprofile --noediting -i",
                            "make -s play ARGS=/D1"},
                      Start{"ShCFromBash", "bash --norc --noprofile --noediting -i",
                            "sh -c './rigwain /D1'"},
                      Start{"MakePlayFromDash", "sh -i", "make -s play ARGS=/D1"},
                      Start{"ShCFromDash", "sh -i", "sh -c './rigwain /D1'"}),
    [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

// Ctrl-Z timed to the moments a player meets it most: as a cue's player is being started, and
// just after a key, while the game is between learning that the keyboard has something and
// reading it. Each stop must give the terminal back cooked with every process of the game
// stopped, the player's included, and one fg must bring the game back redrawn, raw and
// answering keys. Such races fail once in some hundreds of rounds, so many rounds run, in
// several terminals side by side, and a failed round starts its terminal afresh and goes on.
constexpr char kMenu[] = " Please press the number of the sound player program to try";
constexpr char kHeardPrompt[] = " Press y to use this sound player";

// Rounds per terminal; RIGWAIN_SUSPEND_ROUNDS sets another count for a longer or shorter run.
int RoundsPerTerminal() {
  const char* asked = std::getenv("RIGWAIN_SUSPEND_ROUNDS");
  return asked && std::atoi(asked) > 0 ? std::atoi(asked) : 120;
}

struct Tally {
  int cueStarts = 0, cueStartFaults = 0;
  int keys = 0, keyFaults = 0;
  int withPlayer = 0;  // stops that found a player being started or playing
  std::string firstFault;
  std::map<std::string, int> faults;  // how many of each kind
};

bool GivenBack(const termios& modes) {
  return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && (modes.c_iflag & ICRNL) &&
         (modes.c_oflag & OPOST);
}

class RacingTerminal {
 public:
  RacingTerminal(const char* shell, unsigned seed) : shell_(shell), random_(seed) {
    folder_.WriteFile("wplay", "#!/bin/sh\n:\n");
    std::filesystem::permissions(folder_.Path() / "wplay", std::filesystem::perms::owner_all);
  }

  // A fresh shell and a game at the player menu (no rigwain.cfg, so the dialog runs).
  bool Start() {
    tmux_.reset();
    std::filesystem::remove(folder_.Path() / "rigwain.cfg");
    tmux_ = std::make_unique<TmuxSession>(
        "exec env -u ENV PS1='$ ' LC_ALL=C.UTF-8 PATH=\"$PWD:$PATH\" " + std::string(shell_),
        folder_.Path().string());
    if (!tmux_->WaitForText("$", 10)) return false;
    shellPid_ = std::atoi(tmux_->Display("#{pane_pid}").c_str());
    tmux_->Type("./rigwain /D1");
    tmux_->SendKeys({"Enter"});
    return tmux_->WaitForText(kMenu, 20);
  }

  std::string Screen() { return tmux_ ? tmux_->Screen() : std::string(); }

  // One round: Ctrl-Z just after "1" starts the three test cues, then, at the menu again,
  // Ctrl-Z sent together with a key the menu ignores.
  void Round(Tally& tally) {
    ++tally.cueStarts;
    tmux_->Type("1");
    std::this_thread::sleep_for(std::chrono::microseconds(random_() % 6000));
    // The terminal throws away what was typed but not yet read when the stop key comes, so the
    // game may be back at the menu (the test cues play before the prompt shows): then it must
    // answer "1" now.
    if (!SuspendAndResume({"C-z"}, {{kHeardPrompt, 15}, {kMenu, 8}}, tally) ||
        (!Shows(kHeardPrompt, 15, 3) && !Answers("1", kHeardPrompt, 15, tally))) {
      ++tally.cueStartFaults;
      Restart(tally);
      return;
    }
    if (!Answers("n", kMenu, 8, tally)) {
      ++tally.cueStartFaults;
      Restart(tally);
      return;
    }
    ++tally.keys;
    // In one write, and in two a moment apart.
    if (tally.keys % 2) tmux_->Type("x");
    if (!SuspendAndResume(
            tally.keys % 2 ? std::vector<std::string>{"C-z"} : std::vector<std::string>{"x", "C-z"},
            {{kMenu, 8}}, tally)) {
      ++tally.keyFaults;
      Restart(tally);
    }
  }

 private:
  struct Expected {
    const char* text;
    int row;
  };

  bool SuspendAndResume(const std::vector<std::string>& keys, const std::vector<Expected>& screens,
                        Tally& tally) {
    tmux_->SendKeys(keys);
    sawPlayer_ = false;
    if (!TmuxSession::WaitUntil([&] { return Stopped(); }, 10)) {
      std::string states;
      for (const auto& [pid, what] : Descendants(shellPid_)) {
        states += " " + what.name + ":" + what.state;
      }
      return Note(tally, "Ctrl-Z did not stop every process of the game:" + states);
    }
    if (sawPlayer_) ++tally.withPlayer;
    const std::optional<termios> stopped = Modes();
    if (!stopped || !GivenBack(*stopped)) return Note(tally, "stopped with the terminal raw");
    if (!tmux_->CursorVisible()) return Note(tally, "stopped with the cursor hidden");
    tmux_->Type("fg");
    tmux_->SendKeys({"Enter"});
    auto redrawn = [&] {
      for (const Expected& screen : screens) {
        if (Shows(screen.text, screen.row, 0)) return true;
      }
      return false;
    };
    const bool back = TmuxSession::WaitUntil(
        [&] {
          const std::optional<termios> modes = Modes();
          return modes && !(modes->c_lflag & (ICANON | ECHO)) && redrawn() &&
                 JoinedScreen(*tmux_).find("Stopped") == std::string::npos && Running();
        },
        10);
    return back || Note(tally, "one fg did not bring the game back redrawn and raw");
  }

  bool Answers(const char* key, const char* text, int row, Tally& tally) {
    tmux_->Type(key);
    return Shows(text, row, 10) ||
           Note(tally, std::string("the game did not answer ") + key + " after fg");
  }

  // Stopped: the shell has said so and nothing of the game runs on, its player included. A
  // process inside vfork waits (state D) while its child is stopped: it is held as well.
  bool Stopped() {
    if (JoinedScreen(*tmux_).find("Stopped") == std::string::npos) return false;
    const std::map<int, ProcessState> below = Descendants(shellPid_);
    auto held = [&](int pid, const ProcessState& what) {
      if (what.state == 'T' || what.state == 'Z') return true;
      if (what.state != 'D') return false;
      for (const auto& [child, its] : below) {
        if (its.parent == pid && its.state == 'T') return true;
      }
      return false;
    };
    int games = 0;
    for (const auto& [pid, what] : below) {
      if (what.parent != shellPid_) continue;
      ++games;
      if (what.state != 'T') return false;
    }
    for (const auto& [pid, what] : below) {
      if (!held(pid, what)) return false;
    }
    sawPlayer_ = below.size() > 1;
    return games == 1;
  }
  bool Running() {
    int games = 0;
    for (const auto& [pid, what] : Descendants(shellPid_)) {
      if (what.parent != shellPid_) continue;
      if (what.state == 'T') return false;
      ++games;
    }
    return games == 1;
  }
  bool Shows(const char* text, int row, double seconds) {
    return TmuxSession::WaitUntil([&] { return tmux_->Row(row).find(text) != std::string::npos; },
                                  seconds);
  }
  std::optional<termios> Modes() { return PaneModes(*tmux_); }

  bool Note(Tally& tally, const std::string& what) {
    ++tally.faults[std::string(shell_) + ": " + what];
    if (tally.firstFault.empty())
      tally.firstFault = std::string(shell_) + ": " + what + "\n" + tmux_->Screen();
    return false;
  }
  // A game caught in a fault may never end by itself (held inside a spawn, or stopped): it and
  // all it started are killed before its terminal goes.
  void Restart(Tally& tally) {
    for (const auto& [pid, what] : Descendants(shellPid_)) kill(pid, SIGKILL);
    if (!Start()) Note(tally, "the game did not start again");
  }

  const char* shell_;
  std::mt19937 random_;
  GameFolder folder_{RIGWAIN_BINARY};
  std::unique_ptr<TmuxSession> tmux_;
  int shellPid_ = 0;
  bool sawPlayer_ = false;
};

TEST(SuspendRace, CtrlZAtCueStartsAndBetweenKeysAlwaysGivesTheTerminalBackAndOneFgResumes) {
  RIGWAIN_REQUIRE_TMUX();
  RIGWAIN_REQUIRE_PROC();
  const char* shells[] = {"sh -i", "bash --norc --noprofile --noediting -i"};
  constexpr int kTerminals = 12;
  const int rounds = RoundsPerTerminal();
  std::vector<Tally> tallies(kTerminals);
  // Every folder is made before any terminal starts: a copy of the game still open for writing
  // when another thread starts a process would be held open by it ("Text file busy").
  std::vector<std::unique_ptr<RacingTerminal>> racing;
  for (int t = 0; t < kTerminals; ++t) {
    racing.push_back(
        std::make_unique<RacingTerminal>(shells[t % 2], 1000u + static_cast<unsigned>(t)));
  }
  std::vector<std::thread> terminals;
  for (int t = 0; t < kTerminals; ++t) {
    terminals.emplace_back([&, t] {
      RacingTerminal& terminal = *racing[t];
      if (!terminal.Start()) {
        tallies[t].firstFault =
            std::string(shells[t % 2]) + ": the game did not start\n" + terminal.Screen();
        return;
      }
      for (int round = 0; round < rounds; ++round) terminal.Round(tallies[t]);
    });
  }
  for (std::thread& terminal : terminals) terminal.join();
  Tally all;
  for (const Tally& tally : tallies) {
    all.cueStarts += tally.cueStarts;
    all.cueStartFaults += tally.cueStartFaults;
    all.keys += tally.keys;
    all.keyFaults += tally.keyFaults;
    all.withPlayer += tally.withPlayer;
    if (all.firstFault.empty()) all.firstFault = tally.firstFault;
    for (const auto& [what, count] : tally.faults) all.faults[what] += count;
  }
  for (const auto& [what, count] : all.faults) std::printf("  %4d  %s\n", count, what.c_str());
  std::printf(
      "Ctrl-Z at cue starts: %d faults in %d; between a key and its read: %d in %d; %d stops "
      "caught a player starting or playing\n",
      all.cueStartFaults, all.cueStarts, all.keyFaults, all.keys, all.withPlayer);
  EXPECT_EQ(all.cueStarts, kTerminals * rounds) << all.firstFault;
  EXPECT_EQ(all.cueStartFaults, 0) << all.firstFault;
  EXPECT_EQ(all.keyFaults, 0) << all.firstFault;
}

// The player of a cue ends with the game, however the game ends, even one that ignores every
// signal it can: nothing of the game's is left once it is gone. A player that never ends is
// ended by Ctrl-C or a closed window; through the farewell every cue is waited for.
struct PlayerWayOut {
  const char* name;
  const char* player;             // its commands after the traps; it writes its ids to ./ids first
  std::vector<std::string> keys;  // typed once the first cue plays; none: the window closes
};

void PrintTo(const PlayerWayOut& way, std::ostream* out) { *out << way.name; }

class PlayerEndsWithTheGame : public ::testing::TestWithParam<PlayerWayOut> {};

TEST_P(PlayerEndsWithTheGame, NothingOfTheGameIsLeft) {
  RIGWAIN_REQUIRE_TMUX();
  const PlayerWayOut way = GetParam();
  GameFolder folder(RIGWAIN_BINARY);
  const std::filesystem::path ids = folder.Path() / "ids";
  folder.WriteFile("deaf-player",
                   "#!/bin/sh\ntrap '' INT QUIT TERM HUP TSTP\nsleep 30 & echo $! >> '" +
                       ids.string() + "'\necho $$ >> '" + ids.string() + "'\n" + way.player + "\n");
  std::filesystem::permissions(folder.Path() / "deaf-player", std::filesystem::perms::owner_all);
  folder.WriteFile("rigwain.cfg", (folder.Path() / "deaf-player").string() + "\r\n");
  auto tmux = std::make_unique<TmuxSession>("exec ./rigwain /D1", folder.Path().string());
  auto written = [&] {
    std::vector<pid_t> found;
    std::ifstream in(ids);
    for (long id; in >> id;) found.push_back(static_cast<pid_t>(id));
    return found;
  };
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return written().size() >= 2; }, 20)) << tmux->Screen();
  if (way.keys.empty()) {
    tmux.reset();  // the window closed
  } else {
    ASSERT_TRUE(tmux->WaitForText(way.keys.size() > 1 ? kQuestion : "", 30)) << tmux->Screen();
    for (const std::string& key : way.keys) {
      tmux->SendKeys({key});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(TmuxSession::WaitUntil([&] { return tmux->Display("#{pane_dead}") == "1"; }, 20))
        << tmux->Screen();
  }
  auto gone = [](pid_t id) {
    if (kill(id, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
  };
  for (pid_t id : written()) {
    EXPECT_TRUE(TmuxSession::WaitUntil([&] { return gone(id); }, 5))
        << "player process " << id << " outlived the game";
  }
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, PlayerEndsWithTheGame,
    ::testing::Values(PlayerWayOut{"CtrlC", "while :; do sleep 1; done", {"C-c"}},
                      PlayerWayOut{"CtrlBackslash", "while :; do sleep 1; done", {"C-\\"}},
                      PlayerWayOut{"WindowClosed", "while :; do sleep 1; done", {}},
                      PlayerWayOut{"Farewell", "kill -9 $!; sleep 0.1", {"n", "Escape", "y"}},
                      // The shell ends at once and leaves its sound playing in the background.
                      PlayerWayOut{"LeftBehindByItsShell", "exit 0", {"n", "Escape", "y"}}),
    [](const ::testing::TestParamInfo<PlayerWayOut>& info) {
      return std::string(info.param.name);
    });

// A player that plays until it is ended, and writes its shell's id to ./ids.
void UseEndlessPlayer(const GameFolder& folder) {
  folder.WriteFile("endless", "#!/bin/sh\necho $$ >> ids\nwhile :; do sleep 1; done\n");
  std::filesystem::permissions(folder.Path() / "endless", std::filesystem::perms::owner_all);
  folder.WriteFile("rigwain.cfg", "./endless\r\n");
}

std::vector<pid_t> WrittenIds(const GameFolder& folder) {
  std::vector<pid_t> found;
  std::istringstream in(folder.ReadFile("ids").value_or(""));
  for (long id; in >> id;) found.push_back(static_cast<pid_t>(id));
  return found;
}

// 'T' stopped, 'Z' ended, 'X' gone, or the state it runs in.
char StateOf(pid_t id) {
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 'X';
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 'X';
}

bool Gone(pid_t id) { return StateOf(id) == 'X' || StateOf(id) == 'Z'; }

// The game started by a plain sh (dash here: it mends no terminal modes), its id in game.pid
// and its exit status on the screen once it ends.
std::unique_ptr<TmuxSession> StartInSh(const GameFolder& folder, const std::string& before,
                                       const std::string& options) {
  return std::make_unique<TmuxSession>("sh -c '" + before + "echo $$ > game.pid; exec ./rigwain " +
                                           options + "'; echo STATUS=$?; sleep 600",
                                       folder.Path().string());
}

pid_t GamePid(const GameFolder& folder) {
  return static_cast<pid_t>(std::atoi(folder.ReadFile("game.pid").value_or("0").c_str()));
}

// Every signal whose default action would end the game gives the terminal back and ends the
// player first, then ends the game as the signal would have.
class FatalSignal : public ::testing::TestWithParam<int> {};

TEST_P(FatalSignal, GivesTheTerminalBackAndEndsThePlayerFirst) {
  RIGWAIN_REQUIRE_TMUX();
  RIGWAIN_REQUIRE_PROC();
  const int sig = GetParam();
  GameFolder folder(RIGWAIN_BINARY);
  UseEndlessPlayer(folder);
  auto tmux = StartInSh(folder, "", "/D1");
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return !WrittenIds(folder).empty(); }, 20))
      << tmux->Screen();
  ASSERT_TRUE(Raw(PaneModes(*tmux)));
  ASSERT_EQ(kill(GamePid(folder), sig), 0);
  ASSERT_TRUE(tmux->WaitForText("STATUS=" + std::to_string(128 + sig), 10)) << tmux->Screen();
  EXPECT_TRUE(Cooked(PaneModes(*tmux))) << "left raw by signal " << sig;
  EXPECT_TRUE(tmux->CursorVisible());
  for (pid_t id : WrittenIds(folder)) {
    EXPECT_TRUE(TmuxSession::WaitUntil([&] { return Gone(id); }, 5))
        << "the player outlived signal " << sig;
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, FatalSignal,
                         ::testing::Values(SIGTERM, SIGPIPE, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF,
                                           SIGUSR1, SIGUSR2, SIGALRM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A recording that cannot be written to its end (its FIFO's reader gone, a file size limit
// reached) is the recording's failure: the game plays on, says at its end what could not be
// written, and exits with status 1, the terminal given back.
TEST(Recording, AFailedWriteIsTheRecordingsFailureNotTheGamesDeath) {
  RIGWAIN_REQUIRE_TMUX();
  struct Case {
    const char* name;
    std::string before;  // sh commands before the game
    std::string file;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a FIFO whose reader went away",
       "mkfifo trip.fifo; (head -c 1 trip.fifo > /dev/null &); sleep 0.3; ", "trip.fifo",
       std::strerror(EPIPE)},
      {"a file size limit", "ulimit -f 1; ", "trip.rwr", std::strerror(EFBIG)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder folder(RIGWAIN_BINARY);
    // A long first line: the recording of its read passes the limit of 512 bytes.
    folder.WriteFile("rigwain.cfg", "true #" + std::string(600, 'x') + "\r\n");
    auto tmux = StartInSh(folder, c.before, "--record " + c.file + " /D1");
    ASSERT_TRUE(tmux->WaitForText(kQuestion, 30)) << tmux->Screen();
    for (const char* key : {"n", "Escape", "y"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      tmux->SendKeys({key});
    }
    ASSERT_TRUE(tmux->WaitForText("STATUS=", 20)) << tmux->Screen();
    const std::string screen = JoinedScreen(*tmux);
    EXPECT_NE(screen.find("STATUS=1"), std::string::npos) << screen;
    EXPECT_NE(screen.find("could not be written to its end (" + c.why), std::string::npos)
        << screen;
    EXPECT_TRUE(Cooked(PaneModes(*tmux))) << screen;
    if (c.file == "trip.rwr") {
      const std::string kept = folder.ReadFile("trip.rwr").value_or("");
      ASSERT_FALSE(kept.empty());
      EXPECT_LE(kept.size(), 512u);
      EXPECT_EQ(kept.back(), '\n') << "half a line left";
      const auto lines = std::count(kept.begin(), kept.end(), '\n');
      EXPECT_NE(screen.find("it holds the game up to its line " + std::to_string(lines) + ")"),
                std::string::npos)
          << screen;
    }
  }
}

// A --record file that cannot be made is found once the terminal is the game's: it is given
// back before the refusal.
TEST(Recording, ARecordingThatCannotBeMadeIsRefusedWithTheTerminalGivenBack) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  auto tmux = StartInSh(game.folder, "", "--record no/such/folder.rwr /D1");
  ASSERT_TRUE(tmux->WaitForText("STATUS=2", 20)) << tmux->Screen();
  EXPECT_NE(JoinedScreen(*tmux).find("rigwain: cannot write the replay no/such/folder.rwr: "),
            std::string::npos)
      << tmux->Screen();
  EXPECT_TRUE(Cooked(PaneModes(*tmux)));
}

// A recording cut off inside its last line (a full disk) plays up to the line before, and the
// player is told so once, when the game ends.
TEST(Recording, ACutRecordingPlaysUpToItsLastWholeLineAndSaysSoOnce) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  const std::string player = "true\r\n";
  game.folder.WriteFile("cut.rwr", ReplayHeader("/D1") + SeedLine(0, "08:00:00") +
                                       FileLine(0, "rigwain.cfg", &player, false) +
                                       "key 900 n 0123456789");
  auto tmux = StartInSh(game.folder, "", "--replay cut.rwr");
  ASSERT_TRUE(tmux->WaitForText(kQuestion, 30)) << tmux->Screen();
  tmux->SendKeys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux->SendKeys({"y"});
  ASSERT_TRUE(tmux->WaitForText("STATUS=0", 20)) << tmux->Screen();
  const std::string screen = JoinedScreen(*tmux);
  const std::string note = "cut.rwr ends inside line 5";
  const size_t first = screen.find(note);
  EXPECT_NE(first, std::string::npos) << screen;
  EXPECT_EQ(screen.find(note, first + 1), std::string::npos) << "said more than once\n" << screen;
  EXPECT_TRUE(Cooked(PaneModes(*tmux)));
}

// The key lines of a recording, as times in milliseconds.
std::vector<int64_t> KeyTimes(const std::string& replay) {
  std::vector<int64_t> times;
  std::istringstream lines(replay);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key ", 0) == 0) times.push_back(std::atoll(line.c_str() + 4));
  }
  return times;
}

#ifdef RIGWAIN_CLOCK_STEP_SHIM
// The wall clock set back an hour, then on by two, while the game is recorded (the shim moves
// the game's clock alone): the keys keep the times they were pressed at.
TEST(Recording, AClockStepMovesNoKey) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  game.folder.WriteFile("step", "0\n");
  auto tmux = StartInSh(game.folder,
                        // A sanitized game's runtime would want to come first.
                        "export LD_PRELOAD=" RIGWAIN_CLOCK_STEP_SHIM
                        " RIGWAIN_CLOCK_STEP=step "
                        "ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0; ",
                        "--record trip.rwr /D1");
  ASSERT_TRUE(tmux->WaitForText(kQuestion, 30)) << tmux->Screen();
  const auto begun = std::chrono::steady_clock::now();
  for (const auto& [step, key] : std::vector<std::pair<const char*, const char*>>{
           {"-3600", "Escape"}, {"7200", "n"}, {"-86000", "Escape"}, {"0", "y"}}) {
    game.folder.WriteFile("step", std::string(step) + "\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    tmux->SendKeys({key});
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  ASSERT_TRUE(tmux->WaitForText("STATUS=0", 20)) << tmux->Screen();
  const std::vector<int64_t> times = KeyTimes(game.folder.ReadFile("trip.rwr").value_or(""));
  ASSERT_EQ(times.size(), 4u) << game.folder.ReadFile("trip.rwr").value_or("");
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 300) << i;
    EXPECT_LE(times[i] - times[i - 1], 3000) << "key " << i << " moved with the clock";
  }
  EXPECT_LE(static_cast<double>(times.back() - times.front()) / 1000, took + 1);
}
#endif

// The time the game spends stopped (Ctrl-Z) is not the game's: a key pressed after fg is
// written with the time the game was played, not the time it was away.
TEST(Recording, TimeStoppedIsNotCounted) {
  RIGWAIN_REQUIRE_TMUX();
  RIGWAIN_REQUIRE_PROC();
  Game game;
  TmuxSession tmux("env -u ENV PS1='$ ' LC_ALL=C.UTF-8 sh -i", game.Dir());
  ASSERT_TRUE(tmux.WaitForText("$", 10)) << tmux.Screen();
  tmux.Type("./rigwain --record trip.rwr /D1");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText(kQuestion, 30)) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  const auto pressed = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.SendKeys({"C-z"});
  ASSERT_TRUE(
      tmux.WaitUntil([&] { return JoinedScreen(tmux).find("Stopped") != std::string::npos; }, 10))
      << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::seconds(4));
  tmux.Type("fg");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitUntil([&] { return Raw(PaneModes(tmux)); }, 10)) << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.SendKeys({"n"});
  const double apart =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.SendKeys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitUntil([&] { return Cooked(PaneModes(tmux)); }, 10)) << tmux.Screen();
  const std::vector<int64_t> times = KeyTimes(game.folder.ReadFile("trip.rwr").value_or(""));
  ASSERT_GE(times.size(), 2u) << game.folder.ReadFile("trip.rwr").value_or("");
  const double written = static_cast<double>(times[1] - times[0]) / 1000;
  EXPECT_LT(written, apart - 3) << "the stop was counted: " << written << " s of " << apart;
  EXPECT_GT(written, 0.3);
}

// Ctrl-Z, then bg: the game goes on in the background until it touches the terminal, which
// stops it (SIGTTOU); its player stops with it, and fg continues both.
TEST(JobControl, ThePlayerStopsWithTheGameInTheBackgroundAndGoesOnWithIt) {
  RIGWAIN_REQUIRE_TMUX();
  RIGWAIN_REQUIRE_PROC();
  GameFolder folder(RIGWAIN_BINARY);
  UseEndlessPlayer(folder);
  TmuxSession tmux("env -u ENV PS1='$ ' LC_ALL=C.UTF-8 sh -i", folder.Path().string());
  ASSERT_TRUE(tmux.WaitForText("$", 10)) << tmux.Screen();
  const int shellPid = std::atoi(tmux.Display("#{pane_pid}").c_str());
  tmux.Type("./rigwain /D1");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return !WrittenIds(folder).empty(); }, 20))
      << tmux.Screen();
  const pid_t player = WrittenIds(folder).front();
  tmux.SendKeys({"C-z"});
  ASSERT_TRUE(tmux.WaitUntil([&] { return AllStopped(GameStates(shellPid)); }, 10))
      << tmux.Screen();
  // The game stops its player before itself, but each is shown stopped only once it has run
  // to take the signal, and on a busy machine the player may run a moment after the game.
  EXPECT_TRUE(tmux.WaitUntil(
      [&] { return AllStopped(GameStates(shellPid)) && StateOf(player) == 'T'; }, 10))
      << "its player " << StateOf(player);
  tmux.Type("bg");
  tmux.SendKeys({"Enter"});
  // Stopped again as soon as it takes the terminal, its player with it, and it stays so.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(tmux.WaitUntil(
      [&] { return AllStopped(GameStates(shellPid)) && StateOf(player) == 'T'; }, 10))
      << "the game is " << (GameStates(shellPid).empty() ? '?' : GameStates(shellPid)[0])
      << ", its player " << StateOf(player);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(StateOf(player), 'T') << "the player plays on without the game";
  tmux.Type("fg");
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(tmux.WaitUntil([&] { return Raw(PaneModes(tmux)) && StateOf(player) != 'T'; }, 10))
      << tmux.Screen();
  tmux.SendKeys({"C-c"});
  EXPECT_TRUE(tmux.WaitUntil([&] { return Gone(player) && Cooked(PaneModes(tmux)); }, 10));
}

}  // namespace
}  // namespace rw::e2e
