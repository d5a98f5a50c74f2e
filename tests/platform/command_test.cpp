#include "platform/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/game_folder.h"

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
// Ctrl-C must die of it even when the game itself was started ignoring SIGINT.
TEST_F(Command, ChildStartsWithDefaultSignalsAndNoneBlocked) {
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
  EXPECT_EQ(blocked & 0x7fffffffull, 0u);
  EXPECT_EQ(ignored & 0x7fffffffull, 0u) << "SIGINT ignored: " << (ignored >> (SIGINT - 1) & 1);
}

TEST_F(Command, OurDescriptorsDoNotReachTheChild) {
  const int ours = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ours, 0);
  const fs::path seen = folder_ / "seen";
  RunShellCommand("test -e /proc/$$/fd/" + std::to_string(ours) + " && echo open > '" +
                  seen.string() + "'; true");
  close(ours);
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
