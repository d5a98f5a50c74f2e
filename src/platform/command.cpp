#include "platform/command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/game_folder.h"

extern char** environ;

namespace rw {
namespace {

// The stand-ins belong to the game, wherever the game was started from.
std::string PlayersFolder() { return TheGameFolders().players; }

// Our environment with PATH replaced by the players' search path.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, "PATH=", 5) != 0) env.emplace_back(*entry);
  }
  env.push_back("PATH=" + PlayerSearchPath());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Standard input, output and error of the child all on /dev/null.
bool PrepareNullFiles(posix_spawn_file_actions_t& files) {
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  return posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0) == 0 &&
         posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0) == 0 &&
         posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0) == 0;
}

// Every signal back to its default action and none blocked: the player must not inherit the
// game's handlers' effects (an ignored SIGINT from nohup stays ignored only for us).
bool PrepareDefaultSignals(posix_spawnattr_t& attributes) {
  if (posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  return posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
         posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

std::string PlayerSearchPath() {
  const char* ours = std::getenv("PATH");
  std::string path = ours ? ours : "/usr/local/bin:/usr/bin:/bin";
  std::string players = PlayersFolder();
  if (!players.empty()) path += ":" + players;
  return path;
}

int StartShellCommand(const std::string& line) {
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  const bool filesReady = PrepareNullFiles(files);
  const bool attributesReady = PrepareDefaultSignals(attributes);
  std::vector<std::string> args = {"sh", "-c", line};
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_t child = -1;
  if (!(filesReady && attributesReady &&
        posix_spawn(&child, "/bin/sh", &files, &attributes, argv.data(), envp.data()) == 0)) {
    child = -1;
  }
  if (filesReady) posix_spawn_file_actions_destroy(&files);
  if (attributesReady) posix_spawnattr_destroy(&attributes);
  return child;
}

int WaitForShellCommand(int child) { return child > 0 ? WaitFor(child) : -1; }

int RunShellCommand(const std::string& line) {
  return WaitForShellCommand(StartShellCommand(line));
}

}  // namespace rw
