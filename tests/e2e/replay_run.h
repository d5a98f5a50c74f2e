#pragma once
// A replay played by the real game in tmux, one key at a time: the game stops itself before
// each key it hands over (RIGWAIN_REPLAY_STEP), the test reads the terminal, compares it with
// what the scripted machine showed at that key, and lets the game go on. No sleeps to guess
// how long the game takes: a stopped game has nothing left to draw.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "e2e/trip_bot.h"

namespace rw::e2e {

// A player that plays nothing and writes down which cue it was asked for.
inline void UseCueLog(const Game& game) {
  game.folder.WriteFile("cue", "#!/bin/sh\necho \"${1%.wav}\" >> cues.log\n");
  std::filesystem::permissions(game.folder.Path() / "cue", std::filesystem::perms::owner_all);
  game.folder.WriteFile("rigwain.cfg", "./cue\r\n");
}

inline std::vector<std::string> CueLog(const Game& game) {
  std::vector<std::string> cues;
  std::istringstream lines(game.folder.ReadFile("cues.log").value_or(""));
  for (std::string line; std::getline(lines, line);) cues.push_back(line);
  return cues;
}

class ReplayRun {
 public:
  // `options` follow --replay FILE: the pace, a --record. Stepping stops the game at each key.
  ReplayRun(const Game& game, const std::string& replay, const std::string& options,
            bool stepping = true)
      : game_(ForgetLastGame(game)),
        tmux_("sh -c 'echo $$ > game.pid; exec env LC_ALL=C.UTF-8 " +
                  std::string(stepping ? "RIGWAIN_REPLAY_STEP=1 " : "") + "./rigwain --replay " +
                  replay + " " + options + "'; echo STATUS=$?; sleep 600",
              game.Dir()) {}

  TmuxSession& tmux() { return tmux_; }

  // The terminal as it is now, in one call to tmux.
  Look Take() {
    const std::string out =
        tmux_
            .Tmux({"capture-pane", "-p", "-t", "main", ";", "display-message", "-p", "-t", "main",
                   "#{cursor_y} #{cursor_x} #{cursor_flag}"})
            .output;
    Look look;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) look.rows.push_back(line);
    if (look.rows.empty()) return look;
    std::istringstream cursor(look.rows.back());
    look.rows.pop_back();
    int shown = 0;
    cursor >> look.row >> look.col >> shown;
    ++look.row;
    ++look.col;
    look.cursorShown = shown == 1;
    return look;
  }

  // Waits until the terminal shows `look`; false (with what it showed in `failure`) when it
  // does not within `seconds`.
  bool Shows(const Look& look, double seconds = 10) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      const Look seen = Take();
      if (seen == look) return true;
      if (Clock::now() > end) {
        failure_ = "expected:\n" + look.Screen() + "the terminal shows:\n" + seen.Screen();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Plays the stops one by one: at each the terminal must show the next look. The last stop
  // is the hand-over to the keyboard; the game goes on from it waiting for the player.
  bool Walk(const std::vector<Look>& looks, size_t count) {
    for (size_t i = 0; i < count && i < looks.size(); ++i) {
      if (!Stopped()) {
        failure_ = "the game did not stop at key " + std::to_string(i) + ":\n" + Take().Screen();
        return false;
      }
      if (!Shows(looks[i])) {
        failure_ = "at key " + std::to_string(i) + ", " + failure_;
        return false;
      }
      kill(pid_, SIGCONT);
    }
    return true;
  }
  bool Walk(const std::vector<Look>& looks) { return Walk(looks, looks.size()); }

  const std::string& failure() const { return failure_; }

 private:
  using Clock = std::chrono::steady_clock;

  // The process number of a game played before in the same folder is no longer the game's.
  static const Game& ForgetLastGame(const Game& game) {
    std::filesystem::remove(game.folder.Path() / "game.pid");
    return game;
  }

  // The game's run state: 'T' when it stopped itself. From /proc where there is one, else from
  // ps (macOS and the BSDs), which names the states with the same letters.
  char State() {
    if (pid_ <= 0) pid_ = std::atoi(game_.folder.ReadFile("game.pid").value_or("0").c_str());
    if (pid_ <= 0) return '?';
    if (!std::filesystem::exists("/proc/self/stat")) {
      const std::string state =
          RunProgram({"ps", "-o", "stat=", "-p", std::to_string(pid_)}).output;
      const size_t letter = state.find_first_not_of(" \t\n");
      return letter == std::string::npos ? 'X' : state[letter];
    }
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 'X' : line[close + 2];
  }

  bool Stopped(double seconds = 30) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      const char state = State();
      if (state == 'T' || state == 't') return true;
      if (state == 'X' || state == 'Z') return false;  // the game is gone
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  const Game& game_;
  TmuxSession tmux_;
  int pid_ = -1;
  std::string failure_;
};

}  // namespace rw::e2e
