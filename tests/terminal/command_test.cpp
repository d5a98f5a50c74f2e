#include "terminal/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/game_folder.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("rigwain-command-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// Our own standard input holds keys the player typed: the child must not be able to take them.
TEST_F(Command, PlayerGetsTheWavNameAndNoneOfOurInput) {
  const fs::path player = folder_ / "player";
  WriteScript(player, "echo \"$@\" > '" + (folder_ / "args").string() + "'\ncat > '" +
                          (folder_ / "stdin").string() + "'\necho noise; echo oops >&2");
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(write(keys[1], "yn", 2), 2);
  const int ourInput = dup(0);
  const int ourErrors = dup(2);
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  dup2(keys[0], 0);
  dup2(errors[1], 2);

  const int status = RunShellCommand("'" + player.string() + "' -q ttl.wav > /dev/null");

  dup2(ourInput, 0);
  dup2(ourErrors, 2);
  close(ourInput);
  close(ourErrors);
  close(errors[1]);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(folder_ / "args"), "-q ttl.wav\n");
  EXPECT_EQ(ReadFile(folder_ / "stdin"), "") << "the child read our keys";
  char left[8] = {};
  fcntl(keys[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(read(keys[0], left, sizeof left), 2);
  EXPECT_STREQ(left, "yn") << "the typed keys are still ours";
  fcntl(errors[0], F_SETFL, O_NONBLOCK);
  EXPECT_LE(read(errors[0], left, sizeof left), 0) << "the child wrote on our standard error";
  for (int fd : {keys[0], keys[1], errors[0]}) close(fd);
}

// The game ignores nothing the player needs, and blocks nothing: a player that is killed by
// Ctrl-C must die of it even when the game itself was started ignoring SIGINT. Only the
// terminal's background signals are ignored, so that a player that touches the terminal from
// its own process group is never stopped for good.
TEST_F(Command, ChildStartsWithDefaultSignalsAndNoneBlocked) {
  if (!fs::exists("/proc/self/status")) {
    GTEST_SKIP()
        << "\n*** no /proc/self/status here: the child's signal masks cannot be read ***\n";
  }
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old);
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, &oldMask);

  const fs::path status = folder_ / "status";
  // exec: the shell blocks signals while it waits for a child, so read the spawned process itself.
  RunShellCommand("exec grep -E '^Sig(Ign|Blk)' /proc/self/status > '" + status.string() + "'");

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGINT, &old, nullptr);
  // Masks of signals 1..31 (above them are the C library's own, not ours to give).
  unsigned long long blocked = 0, ignored = 0;
  ASSERT_EQ(std::sscanf(ReadFile(status).c_str(), "SigBlk: %llx SigIgn: %llx", &blocked, &ignored),
            2);
  const unsigned long long background = 1ull << (SIGTTIN - 1) | 1ull << (SIGTTOU - 1);
  EXPECT_EQ(blocked & 0x7fffffffull, 0u);
  EXPECT_EQ(ignored & 0x7fffffffull, background)
      << "SIGINT ignored: " << (ignored >> (SIGINT - 1) & 1);
}

// A close-on-exec descriptor of ours, placed where sh can name it, must be closed in the child.
TEST_F(Command, OurDescriptorsDoNotReachTheChild) {
  constexpr int kWhere = 9;
  const int saved = fcntl(kWhere, F_DUPFD_CLOEXEC, 10);  // whatever was there, put aside
  const int ours = open("/dev/null", O_RDONLY);
  ASSERT_GE(ours, 0);
  ASSERT_EQ(dup2(ours, kWhere), kWhere);
  close(ours);
  fcntl(kWhere, F_SETFD, FD_CLOEXEC);
  const fs::path seen = folder_ / "seen";
  const fs::path ran = folder_ / "ran";
  RunShellCommand("touch '" + ran.string() + "'; if { : <&9; } 2>/dev/null; then echo open > '" +
                  seen.string() + "'; fi");
  close(kWhere);
  if (saved >= 0) {
    dup2(saved, kWhere);
    close(saved);
  }
  EXPECT_TRUE(fs::exists(ran));
  EXPECT_FALSE(fs::exists(seen));
}

TEST_F(Command, ThePlayersFolderOfTheGameComesLastOnThePath) {
  const GameFolders before = TheGameFolders();
  const fs::path players = folder_ / "players";
  PlayFrom({folder_.string(), "", players.string()});
  fs::create_directories(players);
  const std::string name = "rigwain-test-player-" + std::to_string(getpid());
  const fs::path heard = folder_ / "heard";
  WriteScript(players / name, "echo stand-in \"$1\" > '" + heard.string() + "'");
  const std::string ourPath = std::getenv("PATH");

  RunShellCommand(name + " horn.wav > /dev/null");
  const std::string standIn = ReadFile(heard);

  // A real player of the same name on our own PATH wins over the stand-in.
  WriteScript(folder_ / name, "echo installed \"$1\" > '" + heard.string() + "'");
  setenv("PATH", (folder_.string() + ":" + ourPath).c_str(), 1);
  RunShellCommand(name + " horn.wav > /dev/null");
  setenv("PATH", ourPath.c_str(), 1);
  const std::string installed = ReadFile(heard);

  const std::string searchPath = PlayerSearchPath();
  PlayFrom(before);
  EXPECT_EQ(standIn, "stand-in horn.wav\n");
  EXPECT_EQ(installed, "installed horn.wav\n");
  EXPECT_EQ(searchPath, ourPath + ":" + players.string());
}

TEST_F(Command, WaitsForTheCommandToEnd) {
  const fs::path done = folder_ / "done";
  const int status = RunShellCommand("sleep 0.3; touch '" + done.string() + "'; exit 3");
  EXPECT_TRUE(fs::exists(done));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

// The processes a test player wrote down, one id a line.
std::vector<pid_t> WrittenIds(const fs::path& file) {
  std::vector<pid_t> ids;
  std::ifstream in(file);
  for (long id; in >> id;) ids.push_back(static_cast<pid_t>(id));
  return ids;
}

// Gone: no such process, or one that has ended and waits only to be reaped by whoever inherited
// it (where /proc tells; not every init reaps at once).
bool Gone(pid_t id) {
  if (kill(id, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// SIGKILL is certain but not instant: a moment for it to land.
bool GoneSoon(pid_t id) {
  for (int i = 0; i < 100 && !Gone(id); ++i) usleep(10 * 1000);
  return Gone(id);
}

bool WaitUntilWritten(const fs::path& file, size_t count) {
  for (int i = 0; i < 500 && WrittenIds(file).size() < count; ++i) usleep(10 * 1000);
  return WrittenIds(file).size() >= count;
}

// The player plays in a process group of its own, out of the game's: Ctrl-Z and Ctrl-C from the
// keyboard reach the game alone, which holds and ends the player's whole group itself.
TEST_F(Command, ThePlayerPlaysInAGroupOfItsOwnThatIsStoppedContinuedAndEndedWhole) {
  const fs::path ids = folder_ / "ids";
  const int child = StartShellCommand("sleep 30 & echo $! >> '" + ids.string() + "'; echo $$ >> '" +
                                      ids.string() + "'; wait");
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitUntilWritten(ids, 2));
  EXPECT_EQ(getpgid(child), child);
  EXPECT_NE(getpgid(child), getpgrp());
  for (pid_t id : WrittenIds(ids)) EXPECT_EQ(getpgid(id), child) << id;

  HoldShellCommand(child);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  ContinueShellCommand(child);
  ASSERT_EQ(waitpid(child, &status, WCONTINUED), child);
  EXPECT_TRUE(WIFCONTINUED(status));
  EXPECT_FALSE(ShellCommandEnded(child));

  EndShellCommand(child);
  for (pid_t id : WrittenIds(ids)) EXPECT_TRUE(GoneSoon(id)) << id << " outlived the end";
  EXPECT_TRUE(ShellCommandEnded(child));
}

// Ended: asked politely, and given a moment; a player deaf to every polite signal, and what it
// started, killed for certain when the moment has passed.
TEST_F(Command, EndingAPlayerAsksPolitelyThenMakesSure) {
  struct Player {
    const char* name;
    const char* script;  // writes its ids to $1
    double atLeast, atMost;
  };
  const Player players[] = {
      // One process: what a dead child of it leaves behind for init to reap would count as
      // the group still there on a machine whose init is slow to reap.
      {"ordinary", "echo $$ >> \"$1\"; echo $$ >> \"$1\"; exec sleep 30", 0, 0.4},
      {"deaf to every signal but KILL",
       "trap '' INT QUIT TERM HUP TSTP CONT USR1 USR2; sleep 30 & echo $! >> \"$1\"; "
       "echo $$ >> \"$1\"; while :; do sleep 1; done",
       0.4, 3},
  };
  for (const Player& player : players) {
    SCOPED_TRACE(player.name);
    const fs::path script = folder_ / "player";
    const fs::path ids = folder_ / "ids";
    fs::remove(ids);
    WriteScript(script, player.script);
    const int child = StartShellCommand("exec '" + script.string() + "' '" + ids.string() + "'");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitUntilWritten(ids, 2));
    const auto start = std::chrono::steady_clock::now();
    EndShellCommand(child);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (pid_t id : WrittenIds(ids)) EXPECT_TRUE(GoneSoon(id)) << id << " outlived the end";
    EXPECT_GE(took, player.atLeast);
    EXPECT_LT(took, player.atMost);
    waitpid(child, nullptr, 0);
  }
}

}  // namespace
}  // namespace rw
