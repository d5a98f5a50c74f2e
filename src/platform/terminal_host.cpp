#include "platform/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/locale_choice.h"
#include "platform/terminal_type.h"

namespace rw {
namespace {

// Attributes back to normal, the cursor shown, and the cursor put below the game's 25 rows so
// the shell's prompt does not land inside the last screen, which stays readable.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";
// Many terminals open at 80 x 24; this asks the window for the 25th row.
constexpr char kAskFor80x25[] = "\x1b[8;25;80t";

// The one terminal the process's signal handlers give back.
TerminalLink* volatile gLink = nullptr;

// Only async-signal-safe calls below, down to GiveBack: the handlers use them.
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
  WriteAll(link.outFd, kGiveBack, sizeof kGiveBack - 1);
  tcsetattr(link.inFd, when, &link.saved);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  link.rawActive = 0;
}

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

void OnEndSignal(int sig) {
  if (TerminalLink* link = gLink) GiveBack(*link, TCSANOW);
  DieOf(sig);
}

// A crash: only the prepared bytes and the modes, then the default action (a core, if wanted).
void OnCrash(int sig) {
  if (TerminalLink* link = gLink) GiveBack(*link, TCSANOW);
  DieOf(sig);
}

void OnStopKey(int sig) {
  const int savedErrno = errno;
  TerminalLink* link = gLink;
  if (link && link->rawActive) {
    GiveBack(*link, TCSANOW);
    link->suspended = 1;
  }
  SetAction(sig, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stops here until the shell's fg
  sigprocmask(SIG_BLOCK, &only, nullptr);
  SetAction(sig, OnStopKey, SA_RESTART);
  Wake(SIGCONT);  // the main loop takes the terminal again and redraws
  errno = savedErrno;
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct SavedActions {
  struct sigaction end[4];
  struct sigaction crash[5];
  struct sigaction stop, winch, cont;
};
SavedActions gSavedActions;
std::terminate_handler gPreviousTerminate = nullptr;

bool WasIgnored(const struct sigaction& action) { return action.sa_handler == SIG_IGN; }

void InstallHandlers() {
  // A crash from a blown stack needs a stack of its own to give the terminal back on.
  static char crashStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = crashStack;
  stack.ss_size = sizeof crashStack;
  sigaltstack(&stack, nullptr);

  for (int i = 0; i < 4; ++i) {
    sigaction(kEndSignals[i], nullptr, &gSavedActions.end[i]);
    // Started under nohup (or with Ctrl-C ignored): keep it that way.
    if (!WasIgnored(gSavedActions.end[i])) SetAction(kEndSignals[i], OnEndSignal, 0);
  }
  for (int i = 0; i < 5; ++i) {
    sigaction(kCrashSignals[i], nullptr, &gSavedActions.crash[i]);
    SetAction(kCrashSignals[i], OnCrash, SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
  }
  sigaction(SIGTSTP, nullptr, &gSavedActions.stop);
  if (!WasIgnored(gSavedActions.stop)) SetAction(SIGTSTP, OnStopKey, SA_RESTART);
  sigaction(SIGWINCH, nullptr, &gSavedActions.winch);
  SetAction(SIGWINCH, Wake, SA_RESTART);
  sigaction(SIGCONT, nullptr, &gSavedActions.cont);
  SetAction(SIGCONT, Wake, SA_RESTART);
}

void RemoveHandlers() {
  for (int i = 0; i < 4; ++i) sigaction(kEndSignals[i], &gSavedActions.end[i], nullptr);
  for (int i = 0; i < 5; ++i) sigaction(kCrashSignals[i], &gSavedActions.crash[i], nullptr);
  sigaction(SIGTSTP, &gSavedActions.stop, nullptr);
  sigaction(SIGWINCH, &gSavedActions.winch, nullptr);
  sigaction(SIGCONT, &gSavedActions.cont, nullptr);
}

void GiveBackAtExit() {
  if (TerminalLink* link = gLink) GiveBack(*link, TCSADRAIN);
}

void GiveBackOnTerminate() {
  GiveBackAtExit();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  // No echo, no line editing, no flow control, no CR/NL translation. Signals stay on, so
  // Ctrl-C still ends the game and Ctrl-Z still stops it: both give the terminal back.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

Glyphs LocaleGlyphs() {
  return SpeaksUtf8(nl_langinfo(CODESET), nullptr, nullptr, nullptr) ? Glyphs::kUtf8
                                                                     : Glyphs::kAscii;
}

// The child of a cue as a descriptor that poll can watch; -1 where the kernel has none.
int WatchChild(int child) {
#ifdef SYS_pidfd_open
  if (child > 0) return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#endif
  (void)child;
  return -1;
}

// The longest sleep asked of the kernel at once.
constexpr double kLongestSleep = 86400;

timespec SleepSpan(double seconds) {
  // Written so that a span that is not a number sleeps the longest too, never spins.
  double slept = kLongestSleep;
  if (seconds < kLongestSleep) slept = seconds > 0 ? seconds : 0;
  timespec span{};
  span.tv_sec = static_cast<time_t>(slept);
  span.tv_nsec = static_cast<long>((slept - static_cast<double>(span.tv_sec)) * 1e9);
  return span;
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string commandTail) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs(
        "rigwain: the game needs a terminal: start it with its standard input and output on a "
        "terminal window.\n",
        stderr);
    std::exit(2);
  }
  const char* term = std::getenv("TERM");
  const std::string termName = term ? term : "";
  TerminalType type = ReadTerminalType(termName);
  if (!CanDrawOn(termName, type)) {
    std::fprintf(stderr,
                 "rigwain: this terminal (TERM=%s) cannot place the cursor: start the game in a "
                 "terminal window such as xterm.\n",
                 termName.c_str());
    std::exit(2);
  }
  ChooseCharacterLocale();
  return std::unique_ptr<TerminalHost>(new TerminalHost(
      STDIN_FILENO, STDOUT_FILENO, std::move(commandTail), std::move(type.keys), true));
}

TerminalHost::TerminalHost(int inFd, int outFd, std::string commandTail,
                           std::vector<TerminalKey> terminalKeys)
    : TerminalHost(inFd, outFd, std::move(commandTail), std::move(terminalKeys), false) {}

TerminalHost::TerminalHost(int inFd, int outFd, std::string commandTail,
                           std::vector<TerminalKey> terminalKeys, bool ownsSignals)
    : ownsSignals_(ownsSignals),
      commandTail_(std::move(commandTail)),
      glyphs_(LocaleGlyphs()),
      decoder_(std::move(terminalKeys)),
      decoderClock_(MonotonicSeconds()) {
  link_.inFd = inFd;
  link_.outFd = outFd;
  tcgetattr(inFd, &link_.saved);
  int wake[2] = {-1, -1};
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeReadFd_ = wake[0];
    link_.wakeWriteFd = wake[1];
  }
  if (ownsSignals_) {
    gLink = &link_;
    InstallHandlers();
    static bool exitHookSet = false;
    if (!exitHookSet) std::atexit(GiveBackAtExit);
    exitHookSet = true;
    gPreviousTerminate = std::set_terminate(GiveBackOnTerminate);
  }
  TakeTerminal();
  CheckWindowSize();
}

TerminalHost::~TerminalHost() {
  Restore();
  if (ownsSignals_) {
    RemoveHandlers();
    std::set_terminate(gPreviousTerminate);
    gLink = nullptr;
  }
  if (wakeReadFd_ >= 0) close(wakeReadFd_);
  if (link_.wakeWriteFd >= 0) close(link_.wakeWriteFd);
}

void TerminalHost::Restore() { GiveBack(link_, TCSADRAIN); }

// Go raw. After Ctrl-Z the shell may have changed the modes: those are the ones to give back.
// A stop in the middle would find the modes changed but not yet marked so, and leave them raw:
// Ctrl-Z waits until both are done. From the background (resumed with bg) the change of modes
// stops the game until fg, as it should.
void TerminalHost::TakeTerminal() {
  sigset_t stop;
  sigset_t before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &before);
  if (link_.suspended) {
    tcgetattr(link_.inFd, &link_.saved);
    link_.suspended = 0;
  }
  link_.raw = RawModes(link_.saved);
  tcsetattr(link_.inFd, TCSADRAIN, &link_.raw);
  link_.rawActive = 1;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalHost::CheckWindowSize() {
  winsize size{};
  const bool known =
      ioctl(link_.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  bool fits = !known || (size.ws_col >= kCols && size.ws_row >= kRows);
  if (!fits && !askedToGrow_) {
    AskToGrow();
    fits =
        ioctl(link_.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col >= kCols && size.ws_row >= kRows;
  }
  if (fits && tooSmall_) needFullRedraw_ = true;
  if (!fits && !tooSmall_) tooSmallShown_ = false;
  tooSmall_ = !fits;
}

// Ask once, and give the window a moment to answer with a resize before showing the request.
void TerminalHost::AskToGrow() {
  askedToGrow_ = true;
  Send(kAskFor80x25);
  if (wakeReadFd_ < 0) return;
  pollfd wake{wakeReadFd_, POLLIN, 0};
  poll(&wake, 1, 200);
}

// Handle what the signals asked for; true when the screen must be drawn again.
bool TerminalHost::ServiceWakeUps() {
  if (wakeReadFd_ < 0) return false;
  bool redraw = false;
  char signals[64];
  ssize_t count;
  while ((count = read(wakeReadFd_, signals, sizeof signals)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      if (signals[i] == SIGCONT && (link_.rawActive || link_.suspended))
        TakeTerminal();  // back from Ctrl-Z, or a shell mended modes
      needFullRedraw_ = true;
      redraw = true;
    }
  }
  if (redraw) CheckWindowSize();
  return redraw;
}

void TerminalHost::Present(const ScreenImage& screen) {
  model_ = screen;
  ServiceWakeUps();
  Flush();
}

void TerminalHost::Flush() {
  if (tooSmall_) {
    if (!tooSmallShown_) Send(RenderTooSmall());
    tooSmallShown_ = true;
    needFullRedraw_ = true;
    return;
  }
  Send(needFullRedraw_ ? RenderFull(model_, glyphs_) : RenderDiff(model_, shown_, glyphs_));
  needFullRedraw_ = false;
  shown_ = model_;
}

void TerminalHost::Send(const std::string& bytes) {
  if (!bytes.empty()) WriteAll(link_.outFd, bytes.data(), bytes.size());
}

// While the window is too small the game cannot be seen, so it stands still: no pause runs
// down, no cue starts, and what is typed meanwhile answers nothing.
void TerminalHost::HoldWhileTooSmall() {
  for (;;) {
    if (ServiceWakeUps()) Flush();
    if (!tooSmall_) return;
    Pump(std::nullopt);
  }
}

// Sleeps until the terminal sends something, a signal wakes the game, `alsoFd` is ready or
// `seconds` pass (no limit when there are none), and takes in what the terminal sent, so keys
// are read as they are typed, while the game pauses or a cue plays too: two keys typed apart
// come in two reads, and ESC followed by a key in one read is Alt with it. True when `alsoFd`
// is ready.
bool TerminalHost::Pump(std::optional<double> seconds, int alsoFd) {
  if (const std::optional<double> settle = decoder_.SecondsUntilSettled()) {
    seconds = seconds ? std::min(*seconds, *settle) : *settle;
  }
  pollfd watch[3] = {{link_.inFd, POLLIN, 0}, {wakeReadFd_, POLLIN, 0}, {alsoFd, POLLIN, 0}};
  timespec span{};
  if (seconds) span = SleepSpan(*seconds);
  if (ppoll(watch, 3, seconds ? &span : nullptr, nullptr) < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    LoseInput();
  }
  const double now = MonotonicSeconds();
  if (watch[0].revents & POLLIN) {
    char bytes[256];
    const ssize_t count = read(link_.inFd, bytes, sizeof bytes);
    if (count > 0) {
      decoderClock_ = now;
      TakeIn(std::string_view(bytes, static_cast<size_t>(count)));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      LoseInput();
    }
  } else if (watch[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    LoseInput();
  } else {
    decoder_.Tick(now - decoderClock_);
    decoderClock_ = now;
    TakeIn({});
  }
  return alsoFd >= 0 && (watch[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Keys decoded while the game cannot be seen are dropped: every answer is given to a question
// on the screen.
void TerminalHost::TakeIn(std::string_view bytes) {
  if (!bytes.empty()) decoder_.Feed(bytes);
  while (decoder_.HasKey()) {
    std::string key = decoder_.TakeKey();
    if (!tooSmall_) typed_.push_back(std::move(key));
  }
}

std::string TerminalHost::ReadKey() {
  for (;;) {
    if (ServiceWakeUps()) Flush();
    if (!tooSmall_ && !typed_.empty()) {
      std::string key = std::move(typed_.front());
      typed_.pop_front();
      return key;
    }
    Pump(std::nullopt);
  }
}

// Held, like every wait, while the window is too small: a replay's keys wait for the game to be
// seen as the player's do.
bool TerminalHost::KeyWaiting(double seconds) {
  const double end = MonotonicSeconds() + seconds;
  for (;;) {
    HoldWhileTooSmall();
    if (!typed_.empty()) return true;
    const double left = end - MonotonicSeconds();
    if (left <= 0) return false;
    Pump(left);
  }
}

std::optional<std::pair<int, int>> TerminalHost::WindowSize() const {
  winsize size{};
  if (ioctl(link_.outFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return std::make_pair(int{size.ws_col}, int{size.ws_row});
}

// The keyboard is gone (end of input, hang-up): reading again would only spin.
void TerminalHost::LoseInput() {
  Restore();
  std::fputs("rigwain: the terminal has gone away; the game ends.\n", stderr);
  std::exit(1);
}

double TerminalHost::SecondsSinceMidnight() { return LocalSecondsSinceMidnight(); }

std::string TerminalHost::TimeOfDayText() { return LocalTimeOfDayText(); }

// Sleeps in the kernel for the whole span; a resize or a return from Ctrl-Z during it is
// redrawn at once and the sleep goes on for what is left. Time while the window is too small
// does not count. A span longer than a day (a huge /D asks for more seconds than a time_t
// holds, or for an endless wait) is slept a day at a time, so it simply goes on sleeping.
void TerminalHost::Wait(double seconds) {
  double left = seconds;
  for (;;) {
    HoldWhileTooSmall();
    if (left <= 0) return;
    const double start = MonotonicSeconds();
    Pump(left);
    left -= MonotonicSeconds() - start;
  }
}

void TerminalHost::RunCommand(const std::string& line) {
  HoldWhileTooSmall();
  const int child = StartShellCommand(line);
  const int watch = WatchChild(child);
  if (watch >= 0) {
    while (!Pump(std::nullopt, watch)) {
      if (ServiceWakeUps()) Flush();
    }
    close(watch);
  }
  WaitForShellCommand(child);
  // A player may have reset the terminal through /dev/tty (stty sane): its echo may have
  // written on the screen, so the screen is drawn afresh once the modes are ours again.
  termios now{};
  if (link_.rawActive && tcgetattr(link_.inFd, &now) == 0 && !SameModes(now, link_.raw)) {
    needFullRedraw_ = true;
  }
  if (link_.rawActive || link_.suspended) TakeTerminal();
}

}  // namespace rw
