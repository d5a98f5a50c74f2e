#include "terminal/command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "terminal/game_folder.h"
#include "terminal/linux_calls.h"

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

// One of the child's standard streams on /dev/null; false when that cannot be done.
bool OnNull(int fd, int flags) {
  const int null = open("/dev/null", flags);
  if (null < 0) return false;
  if (null == fd) return true;
  const bool moved = dup2(null, fd) == fd;
  close(null);
  return moved;
}

// The child between fork and exec: only async-signal-safe calls. It leaves the game's process
// group first, so that Ctrl-Z and Ctrl-C reach the game alone and the game decides what
// becomes of its player (it stops and ends it with itself). A stop key that came while the
// child was still in the game's group is the game's to act on: ignoring it throws it away, so
// the child never stops before it has run the shell.
//
// Then every signal back to its default action and none blocked: the player must not inherit
// the game's handlers' effects (an ignored SIGINT from nohup stays ignored only for us). The
// two exceptions are the terminal's background signals: a player that sets the terminal's
// modes (stty sane on /dev/tty) may still do so, as it could in the foreground, and one that
// reads the terminal gets an error rather than being stopped for good while the game waits.
[[noreturn]] void BecomeTheShell(char** argv, char** envp) {
  setpgid(0, 0);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    const bool ignored = sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
    action.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    sigaction(sig, &action, nullptr);
  }
  action.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (OnNull(0, O_RDONLY) && OnNull(1, O_WRONLY) && OnNull(2, O_WRONLY)) {
    execve("/bin/sh", argv, envp);
  }
  _exit(127);
}

// Whether the child has ended, without reaping it: while it stays unreaped its process id is
// not given to anyone else, and so no other process group can take its group's id, which
// outlives it for as long as anything it started is left in it.
enum class Child { kRuns, kEnded, kGone };

Child StateOf(pid_t child, bool wait) {
  siginfo_t info{};
  for (;;) {
    info.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT | (wait ? 0 : WNOHANG)) ==
        0) {
      return info.si_pid == child ? Child::kEnded : Child::kRuns;
    }
    if (errno != EINTR) return Child::kGone;  // not ours, or reaped already: never signalled
  }
}

// The player's shell has ended: whatever it left behind in its group (a sound started in the
// background, say) ends with it, at once and for certain, while the shell's id still holds the
// group's. Only then is the shell reaped.
int EndWhatIsLeft(pid_t child) {
  kill(-child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Not posix_spawn: a spawn that holds the caller until the child has run the shell (as glibc's
// does) held the game inside it when the child was stopped on the way, and no spawn attribute
// throws a stop key away. On Linux vfork starts the child without copying the game; elsewhere
// fork. Every signal is held across the split, so that no handler of ours runs in a child that
// may still share our memory; the child opens them itself.
pid_t SplitOff(char** argv, char** envp) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
#if RIGWAIN_LINUX_CALLS
  const pid_t child = vfork();
#else
  const pid_t child = fork();
#endif
  if (child == 0) BecomeTheShell(argv, envp);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return child;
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
  std::vector<std::string> args = {"sh", "-c", line};
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const pid_t child = SplitOff(argv.data(), envp.data());
  if (child < 0) return -1;
  // As a careful shell does, the group is set from this side too, so that it exists as soon
  // as this returns (it fails, harmlessly, once the child has run the shell).
  setpgid(child, child);
  return child;
}

int WaitForShellCommand(int child) {
  if (child <= 0) return -1;
  return StateOf(child, true) == Child::kEnded ? EndWhatIsLeft(child) : -1;
}

bool ShellCommandEnded(int child) {
  if (child <= 0) return true;
  const Child state = StateOf(child, false);
  if (state == Child::kEnded) EndWhatIsLeft(child);
  return state != Child::kRuns;
}

void HoldShellCommand(int child) {
  if (child > 0) kill(-child, SIGSTOP);
}

void ContinueShellCommand(int child) {
  if (child > 0) kill(-child, SIGCONT);
}

// A player gets half a second to tidy up (an audio device to close) before it is killed, its
// whole group with it. The shell is reaped last: until then the group's id cannot have gone
// to anyone else. A shell already reaped (or never ours) is not signalled at all.
void EndShellCommand(int child) {
  if (child <= 0) return;
  if (StateOf(child, false) == Child::kGone) return;
  kill(-child, SIGTERM);
  kill(-child, SIGCONT);  // a stopped player cannot act on the request until it runs
  const timespec step{0, 10 * 1000 * 1000};
  for (int waited = 0; waited < 50 && StateOf(child, false) == Child::kRuns; ++waited) {
    nanosleep(&step, nullptr);
  }
  EndWhatIsLeft(child);
}

int RunShellCommand(const std::string& line) {
  return WaitForShellCommand(StartShellCommand(line));
}

}  // namespace rw
