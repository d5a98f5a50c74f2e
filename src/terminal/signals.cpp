#include "terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "terminal/command.h"
#include "terminal/linux_calls.h"

namespace rw {
namespace {

// Attributes back to normal, the cursor shown, and the cursor put below the game's 25 rows so
// the shell's prompt does not land inside the last screen, which stays readable.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

// The one terminal the process's signal handlers give back.
TerminalLink* volatile gLink = nullptr;

// Only async-signal-safe calls in the handlers and what they call.

void Wake(int sig) {
  const int savedErrno = errno;
  TerminalLink* link = gLink;
  if (link && link->wakeWriteFd >= 0) {
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] ssize_t ignored = write(link->wakeWriteFd, &byte, 1);
  }
  errno = savedErrno;
}

void SetAction(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// End the process the way the signal would have, now that the terminal is back.
void DieOf(int sig) {
  SetAction(sig, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + sig);
}

// Every way out, an end signal or a crash: only the prepared bytes and the modes, the player
// ended, then the signal's default action (a core, if wanted).
void OnEndSignal(int sig) {
  if (TerminalLink* link = gLink) {
    GiveBack(*link, TCSANOW);
    EndThePlayer(*link);
  }
  DieOf(sig);
}

// Every signal whose default action ends the process and that no crash raises: each is a way
// out. The real-time signals end a process too, where the system has them.
const int kEndSignalList[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE, SIGXFSZ,
    SIGXCPU,   SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGALRM,
#ifdef SIGIO
    SIGIO,
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
const int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The end signals: the list, and the real-time signals.
sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndSignalList) sigaddset(&set, sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  return set;
}

bool IsMember(const sigset_t& set, int sig) { return sigismember(&set, sig) == 1; }

// One way out at a time: while the game gives the terminal back and ends its player, the other
// end signals wait (the process ends of the first one).
void SetEndAction(int sig, const sigset_t& ends) {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  action.sa_mask = ends;
  action.sa_flags = 0;
  sigaction(sig, &action, nullptr);
}

double MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The player plays in a process group of its own, so the stop key reaches the game alone: the
// game stops its player with itself. SIGSTOP, not SIGTSTP: a player that ignores the stop key
// would play on under the shell's prompt, and it has no terminal of its own to tidy. The same
// for the terminal's background signals: a game resumed with bg stops as soon as it touches
// the terminal, and its player with it. The time stopped is not the game's: the replay's clock
// leaves it out.
void OnStopKey(int sig) {
  const int savedErrno = errno;
  TerminalLink* link = gLink;
  if (link) HoldShellCommand(link->player);
  if (link && link->rawActive) {
    GiveBack(*link, TCSANOW);
    link->suspended = 1;
  }
  SetAction(sig, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);
  const double stopped = MonotonicNow();
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stops here until the shell's fg
  sigprocmask(SIG_BLOCK, &only, nullptr);
  if (link) link->stoppedSeconds = link->stoppedSeconds + (MonotonicNow() - stopped);
  SetAction(sig, OnStopKey, SA_RESTART);
  Wake(SIGCONT);  // the main loop takes the terminal again and redraws
  errno = savedErrno;
}

// Continued, by fg or by anyone: the player goes on with the game.
void OnContinue(int sig) {
  const int savedErrno = errno;
  if (TerminalLink* link = gLink) ContinueShellCommand(link->player);
  Wake(sig);
  errno = savedErrno;
}

// Where no descriptor can watch the cue's child, its end is a signal, which only writes a byte
// into the self-pipe of the host waiting for it.
volatile int gChildWakeFd = -1;

void OnChildEnded(int) {
  const int savedErrno = errno;
  const int fd = gChildWakeFd;
  if (fd >= 0) {
    const char byte = static_cast<char>(SIGCHLD);
    [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

// The actions as they were before GuardTerminal, by signal, and which of them it changed.
struct SavedActions {
  struct sigaction action[NSIG];
  bool changed[NSIG];
};
SavedActions gSavedActions;
std::terminate_handler gPreviousTerminate = nullptr;

bool WasIgnored(const struct sigaction& action) { return action.sa_handler == SIG_IGN; }

// The action of `sig` as it was, kept to be put back; false when it was ignored at the start
// (nohup, or Ctrl-C ignored), which the game keeps.
bool KeepOriginal(int sig) {
  if (sig <= 0 || sig >= NSIG) return false;
  if (sigaction(sig, nullptr, &gSavedActions.action[sig]) != 0) return false;
  gSavedActions.changed[sig] = !WasIgnored(gSavedActions.action[sig]);
  return gSavedActions.changed[sig];
}

void InstallHandlers() {
  // A crash from a blown stack needs a stack of its own to give the terminal back on.
  static char crashStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = crashStack;
  stack.ss_size = sizeof crashStack;
  sigaltstack(&stack, nullptr);

  const sigset_t ends = EndSignals();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (IsMember(ends, sig) && KeepOriginal(sig)) SetEndAction(sig, ends);
  }
  for (int sig : kCrashSignals) {
    sigaction(sig, nullptr, &gSavedActions.action[sig]);
    gSavedActions.changed[sig] = true;
    SetAction(sig, OnEndSignal, SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
  }
  for (int sig : kStopSignals) {
    if (KeepOriginal(sig)) SetAction(sig, OnStopKey, SA_RESTART);
  }
  for (int sig : {SIGWINCH, SIGCONT}) {
    sigaction(sig, nullptr, &gSavedActions.action[sig]);
    gSavedActions.changed[sig] = true;
  }
  SetAction(SIGWINCH, Wake, SA_RESTART);
  SetAction(SIGCONT, OnContinue, SA_RESTART);
}

void RemoveHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (gSavedActions.changed[sig]) sigaction(sig, &gSavedActions.action[sig], nullptr);
    gSavedActions.changed[sig] = false;
  }
}

void GiveBackAtExit() {
  if (TerminalLink* link = gLink) {
    GiveBack(*link, TCSADRAIN);
    EndThePlayer(*link);
  }
}

void GiveBackOnTerminate() {
  GiveBackAtExit();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

}  // namespace

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 1000);
    } else if (!(written < 0 && errno == EINTR)) {
      return;  // the terminal is gone: nothing more can be shown
    }
  }
}

// Marked done only at the end: a signal that lands midway then gives the terminal back once
// more, which is harmless, rather than not at all. It works from the background as well: a
// wrapper the game runs under (make, sh -c) stops or dies at once on Ctrl-Z or Ctrl-C, and its
// shell may take the terminal back before this runs. A change of modes from the background
// raises SIGTTOU, which would stop the game inside its own restore and leave the terminal raw;
// with SIGTTOU blocked the terminal takes the change.
void GiveBack(TerminalLink& link, int when) {
  if (!link.rawActive) return;
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  if (link.drawn) WriteAll(link.outFd, kGiveBack, sizeof kGiveBack - 1);
  tcsetattr(link.inFd, when, &link.saved);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  link.rawActive = 0;
}

// The player goes with the game, however the game ends.
// Its id is forgotten only once it is gone: a second way out that cuts into the wait (the
// window closed during a Ctrl-C, say) ends it again rather than finding no player and leaving
// it to outlive the game.
void EndThePlayer(TerminalLink& link) {
  EndShellCommand(link.player);
  link.player = 0;
}

void GuardTerminal(TerminalLink& link) {
  gLink = &link;
  InstallHandlers();
  static bool exitHookSet = false;
  if (!exitHookSet) std::atexit(GiveBackAtExit);
  exitHookSet = true;
  gPreviousTerminate = std::set_terminate(GiveBackOnTerminate);
}

void ReleaseTerminal() {
  RemoveHandlers();
  std::set_terminate(gPreviousTerminate);
  gLink = nullptr;
}

SignalsHeld::SignalsHeld(std::initializer_list<int> signals) {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : signals) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::SignalsHeld(PlayerSignalsTag) {
  sigset_t held = EndSignals();
  for (int sig : kStopSignals) sigaddset(&held, sig);
  sigaddset(&held, SIGCONT);
  sigprocmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

ChildEndWakes::ChildEndWakes(int wakeFd) {
  gChildWakeFd = wakeFd;
  struct sigaction action {};
  action.sa_handler = OnChildEnded;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, &saved_);
}

ChildEndWakes::~ChildEndWakes() {
  sigaction(SIGCHLD, &saved_, nullptr);
  gChildWakeFd = -1;
}

bool OpenWakePipe(int ends[2]) {
#if RIGWAIN_LINUX_CALLS
  return pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0;
#else
  if (pipe(ends) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(ends[i], F_SETFD, FD_CLOEXEC);
    fcntl(ends[i], F_SETFL, fcntl(ends[i], F_GETFL) | O_NONBLOCK);
  }
  return true;
#endif
}

}  // namespace rw
