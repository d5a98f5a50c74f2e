/*
 * Stands in for the machine a scene runs on, so that a test can script its input and read back its
 * effects. A scene takes keys and draws from queues, while waits and commands are logged and move
 * a fake clock. Running out of either queue throws, which unwinds the scene to Run, where the
 * exception becomes an Ending. The fixtures install the host and generator before a test body
 * starts, and Fresh resets the record, console and script between cases.
 */
#include "support/scripted.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "shell/console.h"
#include "shell/control.h"
#include "shell/trip_state.h"
#include "start/startup.h"

namespace rw::testing {

Screenful Snap() {
  Screenful rows(26);
  for (int row = 1; row <= 25; ++row) rows[row] = Row(row);
  return rows;
}

std::string ScriptedHost::ReadKey() {
  // The hook runs before the snapshot and the empty check, so it can still queue the very key this
  // call returns.
  if (beforeKey) beforeKey();
  if (keepScreens) screensAtKeys.push_back(Snap());
  if (keys.empty()) throw OutOfKeys{};
  std::string key = keys.front();
  keys.pop_front();
  return key;
}

bool ScriptedHost::KeyWaiting(double seconds) {
  if (!keys.empty()) return true;
  // With no key queued the whole span passes at once, so a polling loop reaches its deadline
  // without real time going by.
  clock += seconds;
  return false;
}

double ScriptedHost::SecondsSinceMidnight() {
  // fmod keeps the sign of its input, hence the second wrap: a clock of 28800 shifted by -36000
  // gives -7200, then 79200, which is 22:00.
  return std::fmod(std::fmod(clock + dayShift, 86400.0) + 86400.0, 86400.0);
}

std::string ScriptedHost::TimeOfDayText() {
  const long whole = static_cast<long>(std::floor(SecondsSinceMidnight()));
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

void ScriptedHost::Wait(double seconds) {
  if (keepScreens) screensAtWaits.push_back(Snap());
  waits.push_back(seconds);
  clock += seconds;
}

void ScriptedHost::RunCommand(const std::string& line) {
  // Logged before the hook runs, so onCommand already finds this line in the log and the clock
  // moved on.
  commands.push_back(line);
  if (keepScreens) screensAtCues.push_back(Snap());
  clock += secondsPerCommand;
  if (onCommand) onCommand(line);
}

std::optional<FileStart> ScriptedHost::ReadGameFile(const std::string& name, std::size_t limit) {
  const auto file = files.find(name);
  if (file == files.end()) return std::nullopt;
  // The flag tells that bytes were cut off: a file exactly as long as the limit comes back whole,
  // with false.
  return FileStart{file->second.substr(0, limit), file->second.size() > limit};
}

bool ScriptedHost::SaveGameFile(const std::string& name, std::string_view bytes) {
  // A refused save leaves the earlier contents as they were.
  if (unsavable.count(name)) return false;
  files[name] = std::string(bytes);
  return true;
}

void ScriptedHost::Type(const std::string& text) {
  for (char c : text) keys.push_back(std::string(1, c));
}

void ScriptedHost::TypeLine(const std::string& text) {
  Type(text);
  keys.push_back("\r");
}

std::vector<std::string> ScriptedHost::Cues() const {
  std::vector<std::string> cues;
  for (const auto& line : commands) {
    // "player -q horn.wav" yields "horn"; a line without ".wav", or without a space before it, is
    // kept whole.
    const auto end = line.rfind(".wav");
    const auto start = line.rfind(' ', end == std::string::npos ? line.size() : end);
    if (end == std::string::npos || start == std::string::npos) {
      cues.push_back(line);
    } else {
      cues.push_back(line.substr(start + 1, end - start - 1));
    }
  }
  return cues;
}

const Screenful& ScriptedHost::AtCue(const std::string& cue) const {
  static const Screenful kNothing(26);
  const std::vector<std::string> cues = Cues();
  // Cues and screens pair up by index, so keepScreens must not change between commands; the second
  // bound covers runs that kept no screens.
  for (size_t i = 0; i < cues.size() && i < screensAtCues.size(); ++i) {
    if (cues[i] == cue) return screensAtCues[i];
  }
  ADD_FAILURE() << "cue " << cue << " was never played";
  return kNothing;
}

void ScriptedHost::Forget() {
  keys.clear();
  commands.clear();
  waits.clear();
  screensAtWaits.clear();
  screensAtKeys.clear();
  screensAtCues.clear();
  cursorShown.clear();
  presents = 0;
}

double ScriptedHost::TotalWaited() const {
  double total = 0;
  for (double w : waits) total += w;
  return total;
}

float ScriptedRandom::Next() {
  if (draws.empty()) throw OutOfDraws{};
  const float r = draws.front();
  draws.pop_front();
  ++taken;
  return r;
}

void GameTest::SetUp() {
  state = TripState{};
  UseHost(host);
  UseRandom(random);
  OpenChannel();
  Cls();
  ShowCursor(false);
  previousFolder_ = std::filesystem::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("rigwain-test-") + std::to_string(::getpid()) + "-" +
                     info->test_suite_name() + "-" + info->name();
  for (char& c : name) {
    // Parameterized tests have slashes in their names, which would otherwise nest folders.
    if (c == '/') c = '_';
  }
  folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
}

void GameTest::TearDown() {
  if (HasFailure()) std::cerr << "The screen at the end:\n" << ScreenDump();
  // Step out of the folder before deleting it, so the process is not left in a removed directory.
  std::filesystem::current_path(previousFolder_);
  std::filesystem::remove_all(folder);
}

Ending GameTest::Run(const std::function<void()>& scene, bool* clearProfitAndTickets) {
  try {
    scene();
    return Ending::kReturned;
  } catch (const Restart& restart) {
    // Written only on a restart; any other ending leaves the caller's value alone.
    if (clearProfitAndTickets) *clearProfitAndTickets = restart.clearProfitAndTickets;
    return Ending::kRestart;
  } catch (const ProgramEnd&) {
    return Ending::kProgramEnd;
  } catch (const OutOfKeys&) {
    return Ending::kOutOfKeys;
  } catch (const OutOfDraws&) {
    return Ending::kOutOfDraws;
  }
}

void GameTest::Fresh() {
  state = TripState{};
  host.Forget();
  random.draws.clear();
  OpenChannel();
  Cls();
}

void ReadyForPlay() {
  FillFixedTables();
  state.pauseScale = 1;
  state.soundPlayer = "player";
}

void SceneTest::SetUp() {
  // The base goes first because it replaces the whole record, which would wipe what ReadyForPlay
  // sets.
  GameTest::SetUp();
  ReadyForPlay();
}

void SceneTest::Fresh() {
  GameTest::Fresh();
  ReadyForPlay();
}

void GameTest::WriteFile(const std::string& name, const std::string& bytes) {
  host.files[name] = bytes;
}

std::string GameTest::ReadFile(const std::string& name) {
  const auto file = host.files.find(name);
  return file == host.files.end() ? std::string() : file->second;
}

void ExpectWaits(const ScriptedHost& host, const std::vector<double>& seconds) {
  // A differing count ends this function here, before the loop could index past the shorter list.
  ASSERT_EQ(host.waits.size(), seconds.size());
  for (size_t i = 0; i < seconds.size(); ++i) EXPECT_NEAR(host.waits[i], seconds[i], 0.01) << i;
}

std::string Row(int row) {
  std::string text = RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string ClockRow(const std::string& day, const std::string& time) {
  std::string row = std::string(11, ' ') + " Day: " + day;
  // Pads or cuts to 47 characters, so the time starts at column 48 whatever the day's length.
  row.resize(47, ' ');
  return row + "Time: " + time;
}

}  // namespace rw::testing
