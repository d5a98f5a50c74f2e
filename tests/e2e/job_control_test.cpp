// Ctrl-Z and fg the way players start the game: through `make play` and through a wrapping
// `sh -c`, from bash and from dash. The wrapper stops (or dies) at once and the shell takes the
// terminal back while the game is still giving it back, so the game must manage that from the
// background, and one fg must always bring it back. A race shows only sometimes: each shell
// and wrapper gets several rounds in one run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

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

// The run states ('S' asleep, 'T' stopped) of the game processes under the pane's shell.
std::vector<char> GameStates(int shellPid) {
  std::map<int, int> parentOf;
  std::map<int, std::pair<std::string, char>> nameAndState;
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
    const char state = line[close + 2];
    parentOf[pid] = std::atoi(line.c_str() + close + 4);
    nameAndState[pid] = {line.substr(open + 1, close - open - 1), state};
  }
  std::vector<char> states;
  for (const auto& [pid, what] : nameAndState) {
    if (what.first != "rigwain") continue;
    for (int up = parentOf[pid]; up > 1; up = parentOf.count(up) ? parentOf[up] : 0) {
      if (up == shellPid) {
        states.push_back(what.second);
        break;
      }
    }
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

}  // namespace
}  // namespace rw::e2e
