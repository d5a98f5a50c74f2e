#pragma once
// The scripted machine the scenes are tested on: keys from a list, a fake clock that moves only
// when the game waits, a log of the command lines run, and a list of random draws that must be
// used up exactly. Nothing here blocks.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "shell/machine.h"

namespace rw::testing {

// Rows 1 to 25 of the console (index 0 unused), each without its trailing blanks.
using Screenful = std::vector<std::string>;
Screenful Snap();

// Thrown when the game asks for a key the script does not have.
struct OutOfKeys {};
// Thrown when the game takes a draw the script does not have.
struct OutOfDraws {};

class ScriptedHost : public Host {
 public:
  std::deque<std::string> keys;
  double clock = 8 * 3600.0;  // seconds since midnight; the fake day never ends
  // The time of day set forward or back (a clock change, a network time step): the game's own
  // steady clock goes on as `clock` does.
  double dayShift = 0;
  std::vector<double> waits;
  std::vector<std::string> commands;
  std::string tail;
  int presents = 0;
  double secondsPerCommand = 0;
  // Runs inside RunCommand, e.g. to type a key while a cue plays.
  std::function<void(const std::string&)> onCommand;
  // Runs each time the game asks for a key, before the key is taken.
  std::function<void()> beforeKey;

  std::vector<bool> cursorShown;  // the cursor's visibility at each look at the screen

  // The game's files, kept in memory: a name missing here is a file the host could not read
  // (missing, a FIFO, a device, unreadable).
  std::map<std::string, std::string> files;
  // Names whose save fails, as a full disk or a folder in the way would make it.
  std::set<std::string> unsavable;

  // What the screen showed at every wait, every key read and every cue (in the order of
  // `waits`, of the keys taken and of `commands`). A long soak run switches them off.
  bool keepScreens = true;
  std::vector<Screenful> screensAtWaits;
  std::vector<Screenful> screensAtKeys;
  std::vector<Screenful> screensAtCues;
  // The screen when the named cue played first; fails the test when it never played.
  const Screenful& AtCue(const std::string& cue) const;
  // Forget every key, command, wait and screen kept so far.
  void Forget();

  void Present(const ScreenImage& screen) override {
    ++presents;
    cursorShown.push_back(screen.cursorVisible);
  }
  std::string ReadKey() override;
  // A queued key is a key pressed; otherwise the time passes.
  bool KeyWaiting(double seconds) override;
  double SecondsSinceMidnight() override;
  std::string TimeOfDayText() override;
  double SteadySeconds() override { return clock; }
  void Wait(double seconds) override;
  void RunCommand(const std::string& line) override;
  std::string CommandTail() override { return tail; }
  std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) override;
  bool SaveGameFile(const std::string& name, std::string_view bytes) override;

  // Queue keys: each character of `text` is one key ("\r" is Enter, "\b" Backspace).
  void Type(const std::string& text);
  // Queue a typed line followed by Enter.
  void TypeLine(const std::string& text);
  void PressF1() { keys.push_back(std::string("\0;", 2)); }
  void PressEsc() { keys.push_back("\x1b"); }
  void PressKey(const std::string& bytes) { keys.push_back(bytes); }

  // The cue names of the command lines run so far, in order.
  std::vector<std::string> Cues() const;
  double TotalWaited() const;
};

class ScriptedRandom : public RandomSource {
 public:
  std::deque<float> draws;
  std::vector<float> seeds;
  int taken = 0;
  void Seed(float seed) override { seeds.push_back(seed); }
  float Next() override;
};

// How a scene run under test came to its end.
enum class Ending { kReturned, kRestart, kProgramEnd, kOutOfKeys, kOutOfDraws };

// A fresh game for every test: a new record, a cleared console, a scripted host and generator,
// and a temporary working folder. On failure the 25 rows are printed.
class GameTest : public ::testing::Test {
 protected:
  ScriptedHost host;
  ScriptedRandom random;
  std::filesystem::path folder;

  void SetUp() override;
  void TearDown() override;

  // Run a scene and report how it ended; `restart` receives a thrown Restart.
  Ending Run(const std::function<void()>& scene, bool* clearProfitAndTickets = nullptr);
  // The draws must have been used exactly.
  void ExpectDrawsUsedUp() {
    EXPECT_TRUE(random.draws.empty()) << random.draws.size() << " draws left";
  }
  // Another case in the same test: a fresh record, a cleared console, an empty script.
  void Fresh();
  // Draws for the scene, used up exactly (see ExpectDrawsUsedUp).
  void Draws(std::initializer_list<float> draws) { random.draws.assign(draws); }
  // One of the game's files as the host serves it ("" when there is none).
  void WriteFile(const std::string& name, const std::string& bytes);
  std::string ReadFile(const std::string& name);

 private:
  std::filesystem::path previousFolder_;
};

// The pauses the scene took, in seconds, in order. The deadline of a pause is kept in single
// precision, so the fake clock sees each one within a hair of its length.
void ExpectWaits(const ScriptedHost& host, const std::vector<double>& seconds);

// Row `row` of the console without its trailing blanks.
std::string Row(int row);

// Lists of rows or cues, one after the other.
std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& parts);

// Row 1 as the clock line writes it after a line end: the day from column 12, the time at 48.
std::string ClockRow(const std::string& day, const std::string& time);

// A scene on the road: the record as start-up leaves it (fixed tables, pause scale 1, a sound
// player) and a trip under way, so every scene test needs only its own few members.
class SceneTest : public GameTest {
 protected:
  void SetUp() override;
  // A fresh record, screen and script, ready for play again.
  void Fresh();
};

// The record as start-up leaves it: the fixed tables, the normal pace and a player.
void ReadyForPlay();

}  // namespace rw::testing
