#include "terminal/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/watchdog.h"
#include "terminal/vt_screen.h"

// AddressSanitizer as GCC and as clang tell of it.
#if defined(__SANITIZE_ADDRESS__)
#define RIGWAIN_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIGWAIN_TESTS_UNDER_ASAN 1
#endif
#endif
#ifndef RIGWAIN_TESTS_UNDER_ASAN
#define RIGWAIN_TESTS_UNDER_ASAN 0
#endif

namespace rw {
namespace {

// A pseudo-terminal of the given size: the host gets the terminal side, the test the other.
struct Pty {
  int master = -1;
  int terminal = -1;
  std::string path;

  explicit Pty(unsigned short cols = kCols, unsigned short rows = kRows) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    const char* name =
        master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    if (name) terminal = open(name, O_RDWR | O_NOCTTY);
    if (terminal < 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    path = name;
    winsize size{};
    size.ws_col = cols;
    size.ws_row = rows;
    ioctl(master, TIOCSWINSZ, &size);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (terminal >= 0) close(terminal);
  }

  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything the host wrote so far.
  std::string Output() const {
    std::string all;
    char buffer[4096];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN)) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }

  termios Modes() const {
    termios modes{};
    tcgetattr(terminal, &modes);
    return modes;
  }
};

class TerminalHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
};

double SecondsOf(timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime);
}

// A process that has ended and waits only to be reaped by whoever inherited it, where /proc
// tells (not every init reaps at once).
bool ProcessHasEnded(pid_t id) {
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST_F(TerminalHostTest, PlaysInRawModeAndGivesTheModesBack) {
  Pty pty;
  const termios before = pty.Modes();
  {
    TerminalHost host(pty.terminal, pty.terminal, "/D1");
    const termios raw = pty.Modes();
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C and Ctrl-Z must still reach the game";
    EXPECT_FALSE(raw.c_iflag & ICRNL);
    EXPECT_FALSE(raw.c_iflag & IXON);
    EXPECT_EQ(host.CommandTail(), "/D1");
    host.Restore();
    host.Restore();
    const termios after = pty.Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
  }
  const std::string output = pty.Output();
  EXPECT_EQ(output.find("\x1b[?25h"), output.rfind("\x1b[?25h")) << "given back only once";
  EXPECT_NE(output.find("\x1b[0m\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalHostTest, PresentDrawsTheScreenAndThenOnlyTheChanges) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, "");
  ScreenImage screen;
  const std::u32string title = U" Rigwain";
  for (size_t i = 0; i < title.size(); ++i) screen.cells[1][36 + i] = title[i];
  for (int col = 0; col < kCols; ++col) screen.cells[3][col] = U'═';
  screen.cursorVisible = true;
  screen.cursorRow = 24;
  screen.cursorCol = 53;
  host.Present(screen);
  testing::VtScreen vt;
  vt.Apply(pty.Output());
  EXPECT_TRUE(vt.Matches(screen)) << vt.Row(2) << "\n" << vt.Row(4);
  EXPECT_EQ(vt.row, 24);
  EXPECT_EQ(vt.col, 53);
  EXPECT_TRUE(vt.cursorVisible);

  screen.cells[23][52] = U'y';
  screen.cursorCol = 54;
  host.Present(screen);
  EXPECT_EQ(pty.Output(), "y") << "a typed key's echo is the key alone";
  host.Present(screen);
  EXPECT_EQ(pty.Output(), "") << "nothing changed, nothing sent";
}

TEST_F(TerminalHostTest, KeysComeDecoded) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, "");
  pty.Type("y\x1bOP\x1b[21~\x7f\r");
  EXPECT_EQ(host.ReadKey(), "y");
  EXPECT_EQ(host.ReadKey(), ExtendedKey(scan::kF1));
  EXPECT_EQ(host.ReadKey(), ExtendedKey(static_cast<char>(scan::kF1 + 9)));
  EXPECT_EQ(host.ReadKey(), "\b");
  EXPECT_EQ(host.ReadKey(), "\r");
}

TEST_F(TerminalHostTest, LoneEscapeArrivesAfterAShortSilence) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, "");
  pty.Type("\x1b");
  const double start = Now();
  EXPECT_EQ(host.ReadKey(), "\x1b");
  const double waited = Now() - start;
  EXPECT_GE(waited, 0.045);
  EXPECT_LT(waited, 2.0);
}

TEST_F(TerminalHostTest, WaitSleepsWithoutUsingTheProcessor) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, "");
  const double cpuBefore = CpuSeconds();
  const double start = Now();
  host.Wait(2.5);
  const double waited = Now() - start;
  const double cpu = CpuSeconds() - cpuBefore;
  EXPECT_GE(waited, 2.5);
  EXPECT_LT(waited, 10.0);
  EXPECT_LT(cpu, 0.2) << "a wait must sleep, not spin";
}

// "/D1e38" asks the title for 6.5e36 seconds, more than a time_t holds; an endless or
// senseless span likewise. Each must simply sleep: the child is still waiting when it is
// ended, and has used next to no processor time.
TEST_F(TerminalHostTest, AWaitTooLongToRepresentSimplySleeps) {
  for (const double seconds : {6.5e36, HUGE_VAL, std::nan("")}) {
    Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TerminalHost host(pty.terminal, pty.terminal, "/D1e38");
      host.Wait(seconds);
      _exit(0);
    }
    usleep(400 * 1000);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << seconds << ": the wait ended";
    kill(child, SIGKILL);
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << seconds;
    EXPECT_LT(SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime), 0.15)
        << seconds << ": a wait must sleep, not spin";
  }
}

// A player that resets the terminal must not cost the player the keys typed meanwhile.
TEST_F(TerminalHostTest, CommandThatResetsTheTerminalLosesNoKeys) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, "");
  pty.Type("n");
  host.RunCommand("stty sane -F " + pty.path + " > /dev/null");
  const termios after = pty.Modes();
  EXPECT_FALSE(after.c_lflag & ICANON) << "raw mode taken again";
  EXPECT_FALSE(after.c_lflag & ECHO);
  EXPECT_EQ(host.ReadKey(), "n");
}

TEST_F(TerminalHostTest, TooSmallWindowIsAskedToGrowThenShowsOneLine) {
  Pty pty(80, 24);
  TerminalHost host(pty.terminal, pty.terminal, "");
  EXPECT_TRUE(host.WindowTooSmall());
  ScreenImage screen;
  screen.cells[0][0] = U'X';
  host.Present(screen);
  testing::VtScreen vt;
  vt.Apply(pty.Output());
  EXPECT_EQ(vt.sizeRequests, 1);
  EXPECT_EQ(vt.Row(1).substr(0, 55), kTooSmallText);
}

TEST_F(TerminalHostTest, LargerWindowIsLeftAsItIs) {
  Pty pty(132, 43);
  TerminalHost host(pty.terminal, pty.terminal, "");
  EXPECT_FALSE(host.WindowTooSmall());
  host.Present(ScreenImage{});
  EXPECT_EQ(pty.Output().find("\x1b[8;"), std::string::npos);
}

// Keys typed while the game pauses or a cue plays are read as they come, so ESC and a key
// typed apart stay two keys (the Esc of the quit prompt, then its answer) and are not taken
// for Alt with the key, which a terminal sends in one write.
TEST_F(TerminalHostTest, KeysTypedWhileTheGameIsBusyAreReadAsTheyCome) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, "");
  auto typeApart = [&] {
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      pty.Type("\x1b");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      pty.Type("y");
    });
    return typist;
  };
  std::thread typist = typeApart();
  host.Wait(0.4);
  typist.join();
  EXPECT_EQ(host.ReadKey(), "\x1b") << "during a pause";
  EXPECT_EQ(host.ReadKey(), "y");

  typist = typeApart();
  host.RunCommand("sleep 0.4");
  typist.join();
  EXPECT_EQ(host.ReadKey(), "\x1b") << "during a cue";
  EXPECT_EQ(host.ReadKey(), "y");

  pty.Type("\x1by");
  EXPECT_EQ(host.ReadKey(), ExtendedKey(21)) << "Alt-Y, sent in one write";
}

// A child playing the game on the pseudo-terminal as its controlling terminal, so a resize
// reaches it as SIGWINCH, as in a real window; its report comes back through a pipe.
struct GameOnPty {
  pid_t pid = -1;
  int report = -1;

  template <typename Play>
  GameOnPty(const Pty& pty, Play play) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(pipeFds[0]);
      close(pty.master);  // the window is the test's alone to close
      setsid();
      ioctl(pty.terminal, TIOCSCTTY, 0);
      dup2(pty.terminal, STDIN_FILENO);
      dup2(pty.terminal, STDOUT_FILENO);
      const std::string said = play();
      [[maybe_unused]] ssize_t n = write(pipeFds[1], said.data(), said.size());
      _exit(0);
    }
    close(pipeFds[1]);
    report = pipeFds[0];
  }
  // What the child reported, once it ended; the terminal's output is drained meanwhile.
  std::string Report(const Pty& pty, int* status) {
    std::string said;
    char buffer[4096];
    for (;;) {
      pollfd ready[2] = {{report, POLLIN, 0}, {pty.master, POLLIN, 0}};
      if (poll(ready, 2, 10000) <= 0) break;
      if (ready[1].revents & POLLIN) [[maybe_unused]]
        ssize_t n = read(pty.master, buffer, sizeof buffer);
      if (ready[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(report, buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<size_t>(n));
      }
    }
    close(report);
    waitpid(pid, status, 0);
    return said;
  }
};

// While the window is smaller than the game, the game stands still: the pause does not run
// down, the cue waits, and the key typed meanwhile is dropped, since no question was in view.
TEST_F(TerminalHostTest, ASmallWindowHoldsTheGameStill) {
  namespace fs = std::filesystem;
  const fs::path cue = fs::temp_directory_path() / ("rigwain-held-cue-" + std::to_string(getpid()));
  fs::remove(cue);
  Pty pty(80, 24);
  GameOnPty game(pty, [&] {
    setenv("TERM", "xterm", 1);
    auto host = TerminalHost::Open("");
    host->Wait(0.5);
    const double waited = Now();  // the steady clock is the machine's, the same in both
    host->RunCommand("touch '" + cue.string() + "'");
    return std::to_string(waited) + " " + host->ReadKey();
  });
  ASSERT_GT(game.pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  pty.Type("y");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(cue)) << "the cue played while the game could not be seen";
  const double grown = Now();
  winsize size{};
  size.ws_col = kCols;
  size.ws_row = kRows;
  ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &size), 0);
  for (int i = 0; i < 100 && !fs::exists(cue); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(fs::exists(cue)) << "the cue did not play once the window fitted";
  pty.Type("n");
  int status = -1;
  const std::string said = game.Report(pty, &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  double waitEnded = 0;
  char key[8] = {};
  ASSERT_EQ(std::sscanf(said.c_str(), "%lf %7s", &waitEnded, key), 2) << said;
  EXPECT_GE(waitEnded - grown, 0.45) << "the pause ran down while the window was too small";
  EXPECT_STREQ(key, "n") << "a key typed while the game could not be seen answered";
  fs::remove(cue);
}

// A terminal that cannot place the cursor is refused with one line before anything is drawn
// (a dumb one is given the plain mode instead, which needs no cursor).
TEST_F(TerminalHostTest, RefusesATerminalThatCannotPlaceTheCursor) {
  namespace fs = std::filesystem;
  const fs::path terminfo =
      fs::temp_directory_path() / ("rigwain-blind-" + std::to_string(getpid()));
  fs::create_directories(terminfo);
  std::ofstream(terminfo / "blind.src")
      << "rigwain-blind|a terminal that cannot place the cursor,\n\tclear=\\E[H\\E[2J,\n";
  const std::string compile =
      "tic -o '" + terminfo.string() + "' '" + (terminfo / "blind.src").string() + "' 2>&1";
  ASSERT_EQ(std::system(compile.c_str()), 0) << "tic (from ncurses-bin) could not compile";
  Pty pty;
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  GameOnPty game(pty, [&] {
    dup2(errors[1], STDERR_FILENO);
    setenv("TERMINFO", terminfo.c_str(), 1);
    setenv("TERM", "rigwain-blind", 1);
    TerminalHost::Open("");
    return std::string("opened");
  });
  close(errors[1]);
  int status = -1;
  EXPECT_EQ(game.Report(pty, &status), "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  char said[512] = {};
  const ssize_t n = read(errors[0], said, sizeof said - 1);
  close(errors[0]);
  const std::string line(said, n > 0 ? static_cast<size_t>(n) : 0);
  EXPECT_NE(line.find("TERM=rigwain-blind"), std::string::npos) << line;
  EXPECT_NE(line.find("cannot place the cursor"), std::string::npos) << line;
  EXPECT_NE(line.find("--plain"), std::string::npos) << "the way that needs no cursor: " << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
  EXPECT_EQ(pty.Output(), "") << "drawn on before it was refused";
  fs::remove_all(terminfo);
}

// A paste of megabytes while a cue plays is cut to the type-ahead the PC kept: the first keys
// are kept, the rest dropped, and the game holds no more memory than before.
TEST_F(TerminalHostTest, APasteDuringACueIsCutToTheTypeAheadAndTheGameDoesNotGrow) {
  if (!std::filesystem::exists("/proc/self/statm")) {
    GTEST_SKIP() << "\n*** no /proc/self/statm here: the game's memory cannot be read ***\n";
  }
  namespace fs = std::filesystem;
  const fs::path pasted =
      fs::temp_directory_path() / ("rigwain-pasted-" + std::to_string(getpid()));
  fs::remove(pasted);
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, "");
  const long before = testing::ResidentMegabytes();
  std::thread paster([&] {
    const std::string chunk(64 * 1024, '1');
    for (int i = 0; i < 64; ++i) {
      for (size_t sent = 0; sent < chunk.size();) {
        const ssize_t n = write(pty.master, chunk.data() + sent, chunk.size() - sent);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
      }
    }
    std::ofstream(pasted) << "done";
  });
  // The cue plays on a little after the paste's last write, so that what the terminal still
  // holds of it is taken in (and dropped) while the cue plays, not read as keys typed after it.
  host.RunCommand("while [ ! -e '" + pasted.string() + "' ]; do sleep 0.02; done; sleep 0.5");
  paster.join();
  fs::remove(pasted);
  // AddressSanitizer keeps freed memory aside for a while, so only a plain build can tell.
#if !RIGWAIN_TESTS_UNDER_ASAN
  EXPECT_LT(testing::ResidentMegabytes() - before, 8) << "4 MiB of keys grew the game";
#else
  (void)before;
#endif
  pty.Type("x");
  int kept = 0;
  std::string key;
  while ((key = host.ReadKey()) == "1") ++kept;
  EXPECT_EQ(key, "x");
  EXPECT_GE(kept, 100) << "fewer keys kept than anyone types ahead";
  EXPECT_LE(kept, 1000) << "the type-ahead is not bounded";
}

// However the game ends, its player ends with it: a player deaf to every polite signal, and
// what it started, are gone once the game is.
TEST_F(TerminalHostTest, ThePlayerEndsWithTheGameByEveryWayOut) {
  namespace fs = std::filesystem;
  struct WayOut {
    const char* name;
    const char* typed;  // a key typed, or else
    int sig;            // a signal sent to the game alone, or else the window closed
    int then = 0;       // a second one, while the game is still ending its player
  };
  const WayOut ways[] = {{"Ctrl-C", "\x03", 0},
                         {"Ctrl-\\", "\x1c", 0},
                         {"SIGTERM", nullptr, SIGTERM},
                         {"SIGHUP", nullptr, SIGHUP},
                         {"the window closed", nullptr, 0},
                         {"SIGHUP, then SIGTERM as the player is ended", nullptr, SIGHUP, SIGTERM},
                         {"the window closed, then SIGHUP", nullptr, 0, SIGHUP}};
  const fs::path ids =
      fs::temp_directory_path() / ("rigwain-player-ids-" + std::to_string(getpid()));
  const fs::path player = ids.string() + ".sh";
  std::ofstream(player) << "trap '' INT QUIT TERM HUP TSTP; sleep 30 & echo $! >> '" << ids.string()
                        << "'; echo $$ >> '" << ids.string() << "'; while :; do sleep 1; done\n";
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    fs::remove(ids);
    Pty pty;
    GameOnPty game(pty, [&] {
      setenv("TERM", "xterm", 1);
      auto host = TerminalHost::Open("");
      host->RunCommand("sh '" + player.string() + "'");
      return std::string("the cue ended");
    });
    ASSERT_GT(game.pid, 0);
    std::vector<pid_t> players;
    for (int i = 0; i < 500 && players.size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      players.clear();
      std::ifstream in(ids);
      for (long id; in >> id;) players.push_back(static_cast<pid_t>(id));
    }
    ASSERT_EQ(players.size(), 2u) << "the player did not start";
    if (way.typed) {
      pty.Type(way.typed);
    } else if (way.sig) {
      kill(game.pid, way.sig);
    } else {
      close(pty.master);
      pty.master = -1;
    }
    if (way.then) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(game.pid, way.then);
    }
    int status = -1;
    EXPECT_EQ(game.Report(pty, &status), "");
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << status;
    for (pid_t id : players) {
      bool gone = false;
      for (int i = 0; i < 200 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gone = kill(id, 0) != 0 || ProcessHasEnded(id);
      }
      EXPECT_TRUE(gone) << "player process " << id << " outlived the game";
    }
  }
  fs::remove(ids);
  fs::remove(player);
}

TEST(TerminalHostDeathTest, LostTerminalEndsTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Pty pty;
        TerminalHost host(pty.terminal, pty.terminal, "");
        close(pty.master);
        pty.master = -1;
        host.ReadKey();
      },
      ::testing::ExitedWithCode(1), "gone away");
}

TEST(TerminalHostDeathTest, RefusesWhenNotOnATerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        TerminalHost::Open("");
      },
      ::testing::ExitedWithCode(2), "needs a terminal");
}

}  // namespace
}  // namespace rw
