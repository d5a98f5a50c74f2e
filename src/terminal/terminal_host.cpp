#include "terminal/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/cue_name.h"
#include "terminal/command.h"
#include "terminal/linux_calls.h"
#include "terminal/locale_choice.h"
#include "terminal/terminal_type.h"

#if RIGWAIN_LINUX_CALLS
#include <sys/syscall.h>
#endif

namespace rw {
namespace {

// Many terminals open at 80 x 24; this asks the window for the 25th row.
constexpr char kAskFor80x25[] = "\x1b[8;25;80t";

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

// The child of a cue as a descriptor that poll can watch; -1 where the kernel has none, and
// then SIGCHLD tells of its end.
int WatchChild(int child) {
#if RIGWAIN_LINUX_CALLS && defined(SYS_pidfd_open)
  if (child > 0) return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#endif
  (void)child;
  return -1;
}

// A description of the terminal of our own that never blocks, so that a read takes what the
// keyboard holds and nothing more (a stop key throws away what was typed before it), while
// the description the shell shares with us keeps its flags. -1 where the terminal has no name.
int OpenOwnReader(int inFd) {
  const char* name = ttyname(inFd);
  return name ? open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
}

// The longest sleep asked of the kernel at once.
constexpr double kLongestSleep = 86400;

// Written so that a span that is not a number sleeps the longest too, never spins.
double SleepSeconds(double seconds) {
  double slept = kLongestSleep;
  if (seconds < kLongestSleep) slept = seconds > 0 ? seconds : 0;
  return slept;
}

// Sleeps in poll with the signal mask `open` for the while, the caller's mask again after it.
int SleepUntilReady(pollfd* watch, nfds_t count, std::optional<double> seconds,
                    const sigset_t& open) {
#if RIGWAIN_LINUX_CALLS
  timespec span{};
  if (seconds) {
    const double slept = SleepSeconds(*seconds);
    span.tv_sec = static_cast<time_t>(slept);
    span.tv_nsec = static_cast<long>((slept - static_cast<double>(span.tv_sec)) * 1e9);
  }
  return ppoll(watch, count, seconds ? &span : nullptr, &open);
#else
  // Two steps where ppoll takes one: a signal that lands between them has written into the
  // self-pipe, so the poll returns at once rather than sleeping on it.
  const int milliseconds =
      seconds ? static_cast<int>(std::ceil(SleepSeconds(*seconds) * 1000)) : -1;
  sigset_t held;
  sigprocmask(SIG_SETMASK, &open, &held);
  const int ready = poll(watch, count, milliseconds);
  const int error = errno;
  sigprocmask(SIG_SETMASK, &held, nullptr);
  errno = error;
  return ready;
#endif
}

// The PC kept a small type-ahead buffer and dropped what came beyond it; so does the game, so
// that no paste can grow it. Far more than anyone types ahead.
constexpr size_t kTypeAhead = 256;

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string commandTail, bool plain) {
  // A dumb terminal cannot place the cursor, so it is given the game in lines; so is anyone
  // who asks, on a terminal, a pipe or a file.
  const char* dumb = std::getenv("TERM");
  if (plain || (dumb && std::string(dumb) == "dumb")) {
    ChooseCharacterLocale();
    std::vector<TerminalKey> keys = ReadTerminalType(dumb ? dumb : "").keys;
    return std::unique_ptr<TerminalHost>(new TerminalHost(
        STDIN_FILENO, STDOUT_FILENO, std::move(commandTail), std::move(keys), true, true));
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs(
        "rigwain: the game needs a terminal: start it with its standard input and output on a "
        "terminal window, or as lines of text with --plain.\n",
        stderr);
    std::exit(2);
  }
  const char* term = std::getenv("TERM");
  const std::string termName = term ? term : "";
  TerminalType type = ReadTerminalType(termName);
  if (!CanDrawOn(termName, type)) {
    std::fprintf(stderr,
                 "rigwain: this terminal (TERM=%s) cannot place the cursor: start the game in a "
                 "terminal window such as xterm, or as lines of text with --plain.\n",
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

TerminalHost::TerminalHost(Plain, int inFd, int outFd, std::string commandTail)
    : TerminalHost(inFd, outFd, std::move(commandTail), {}, false, true) {}

TerminalHost::TerminalHost(int inFd, int outFd, std::string commandTail,
                           std::vector<TerminalKey> terminalKeys, bool ownsSignals, bool plain)
    : ownsSignals_(ownsSignals),
      commandTail_(std::move(commandTail)),
      glyphs_(LocaleGlyphs()),
      decoder_(std::move(terminalKeys)),
      decoderClock_(MonotonicSeconds()),
      plain_(plain),
      keysFromTerminal_(!plain || isatty(inFd) != 0) {
  link_.inFd = inFd;
  link_.outFd = outFd;
  link_.drawn = !plain_;
  if (keysFromTerminal_) {
    tcgetattr(inFd, &link_.saved);
    readFd_ = OpenOwnReader(inFd);
  }
  int wake[2] = {-1, -1};
  if (OpenWakePipe(wake)) {
    wakeReadFd_ = wake[0];
    link_.wakeWriteFd = wake[1];
  }
  if (ownsSignals_) GuardTerminal(link_);
  if (keysFromTerminal_) TakeTerminal();
  CheckWindowSize();
}

TerminalHost::~TerminalHost() {
  Restore();
  EndThePlayer(link_);
  if (ownsSignals_) ReleaseTerminal();
  if (wakeReadFd_ >= 0) close(wakeReadFd_);
  if (link_.wakeWriteFd >= 0) close(link_.wakeWriteFd);
  if (readFd_ >= 0) close(readFd_);
}

void TerminalHost::Restore() { GiveBack(link_, TCSADRAIN); }

// Go raw. After Ctrl-Z the shell may have changed the modes: those are the ones to give back.
// A stop in the middle would find the modes changed but not yet marked so, and leave them raw:
// Ctrl-Z waits until both are done. From the background (resumed with bg) the change of modes
// stops the game until fg, as it should.
void TerminalHost::TakeTerminal() {
  const SignalsHeld stopKey{SIGTSTP};
  if (link_.suspended) {
    tcgetattr(link_.inFd, &link_.saved);
    link_.suspended = 0;
  }
  link_.raw = RawModes(link_.saved);
  // Lines end as the terminal's own output ends them: the plain mode writes nothing else.
  if (plain_) link_.raw.c_oflag = link_.saved.c_oflag;
  tcsetattr(link_.inFd, TCSADRAIN, &link_.raw);
  link_.rawActive = 1;
}

void TerminalHost::CheckWindowSize() {
  if (plain_) return;  // lines fit any window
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

// Handle what the signals asked for; true when the screen must be drawn again. The self-pipe
// is read only when poll has found something in it, or when the game is back from Ctrl-Z,
// whose modes are taken again before anything else.
bool TerminalHost::ServiceWakeUps() {
  if (!wakePending_ && !link_.suspended) return false;
  wakePending_ = false;
  bool redraw = false;
  char signals[64];
  ssize_t count;
  while ((count = read(wakeReadFd_, signals, sizeof signals)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      if (signals[i] == SIGCHLD) continue;  // only wakes the wait for a cue
      if (signals[i] == SIGCONT) sayAgain_ = plain_;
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
  if (plain_) {
    PresentPlain(screen);
    return;
  }
  Flush();
}

void TerminalHost::Flush() {
  if (plain_) {
    // Back from Ctrl-Z: what was said last is said again, so the player knows where the game
    // stands. Nothing else is ever drawn.
    if (sayAgain_) Send(lastSaid_);
    sayAgain_ = false;
    return;
  }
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

// The keys typed on a terminal show as they are typed, on the line after the question; a
// pipe's keys are its client's own, and are not sent back to it.
void TerminalHost::PresentPlain(const ScreenImage& screen) {
  const WrittenSinceWait written = written_.Take(screen);
  if (!written.typed.empty()) pipeKeys_.LastKeyWasTyped();
  std::string out;
  if (keysFromTerminal_) {
    for (const char key : written.typed) {
      if (key == '\b') {
        out += "\b \b";
      } else {
        out += key == '\r' ? '\n' : key;
      }
    }
  }
  std::string said;
  for (const int row : written.rowNumbers) said += PlainRow(row) + "\n";
  if (!said.empty()) lastSaid_ = said;
  Send(out + said);
}

// A row in the glyphs the locale can show, without its trailing blanks.
std::string TerminalHost::PlainRow(int row) const {
  std::string line;
  for (const char32_t c : model_.cells[row - 1]) line += CellGlyph(c, glyphs_);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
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
  // A pipe's bytes stay in the pipe until the game wants a key, so no type-ahead is lost, and
  // once it has ended it is not watched again (it would always be ready).
  const bool keyboardWatched = !KeysFromPipe() || (readingKeys_ && !pipeKeys_.InputEnded());
  pollfd watch[3] = {{keyboardWatched ? link_.inFd : -1, POLLIN, 0},
                     {wakeReadFd_, POLLIN, 0},
                     {alsoFd, POLLIN, 0}};
  // From the moment the keyboard is found ready until what it holds is read, a Ctrl-Z waits:
  // a stop in between would come back to read a terminal the shell had left cooked.
  const SignalsHeld stopKey{SIGTSTP};
  if (SleepUntilReady(watch, 3, seconds, stopKey.Before()) < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    LoseInput();
  }
  if (watch[1].revents & POLLIN) wakePending_ = true;
  const double now = MonotonicSeconds();
  if (watch[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    TakeInWhatWaits(watch[0].revents, now);
  } else {
    decoder_.Tick(now - decoderClock_);
    decoderClock_ = now;
    TakeIn({});
  }
  return alsoFd >= 0 && (watch[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void TerminalHost::TakeInWhatWaits(short events, double now) {
  // Stopped and resumed since the keyboard was found ready: the modes are taken again first.
  if (link_.suspended) return;
  char bytes[256];
  const ssize_t count = ReadWaiting(bytes, sizeof bytes);
  if (count > 0) {
    decoderClock_ = now;
    TakeIn(std::string_view(bytes, static_cast<size_t>(count)));
    return;
  }
  const bool nothingThere =
      count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  if (nothingThere && !(events & (POLLHUP | POLLERR | POLLNVAL))) return;
  if (KeysFromPipe()) {
    pipeKeys_.End();  // the game ends once the keys already read are taken
    return;
  }
  LoseInput();
}

// Through our own description, which never blocks; without one, no more than the terminal
// says it holds.
ssize_t TerminalHost::ReadWaiting(char* bytes, size_t size) {
  if (readFd_ >= 0) return read(readFd_, bytes, size);
  int waiting = 0;
  if (ioctl(link_.inFd, FIONREAD, &waiting) == 0 && waiting > 0) {
    size = std::min(size, static_cast<size_t>(waiting));
  }
  return read(link_.inFd, bytes, size);
}

// Keys decoded while the game cannot be seen are dropped: every answer is given to a question
// on the screen.
void TerminalHost::TakeIn(std::string_view bytes) {
  if (KeysFromPipe()) {
    pipeKeys_.Feed(bytes);
    return;
  }
  if (!bytes.empty()) decoder_.Feed(bytes);
  while (decoder_.HasKey()) {
    std::string key = decoder_.TakeKey();
    if (!tooSmall_ && typed_.size() < kTypeAhead) typed_.push_back(std::move(key));
  }
}

std::string TerminalHost::ReadKey() {
  if (KeysFromPipe()) {
    readingKeys_ = true;
    for (;;) {
      if (ServiceWakeUps()) Flush();
      if (std::optional<std::string> key = pipeKeys_.TakeKey()) {
        readingKeys_ = false;
        return *key;
      }
      if (pipeKeys_.Ended()) LoseInput();
      Pump(std::nullopt);
    }
  }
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
  // The end of a pipe is no key pressed: a replay watched through one plays to its end.
  readingKeys_ = KeysFromPipe();
  for (;;) {
    HoldWhileTooSmall();
    if (KeysFromPipe() ? pipeKeys_.HasKey() : !typed_.empty()) {
      readingKeys_ = false;
      return true;
    }
    const double left = end - MonotonicSeconds();
    if (left <= 0) {
      readingKeys_ = false;
      return false;
    }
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
  EndThePlayer(link_);
  std::fputs(KeysFromPipe() ? "rigwain: the input has ended; the game ends.\n"
                            : "rigwain: the terminal has gone away; the game ends.\n",
             stderr);
  std::exit(1);
}

double TerminalHost::SecondsSinceMidnight() { return LocalSecondsSinceMidnight(); }

std::string TerminalHost::TimeOfDayText() { return LocalTimeOfDayText(); }

double TerminalHost::SteadySeconds() { return MonotonicSeconds() - link_.stoppedSeconds; }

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
  // For a player who cannot hear it, each cue says what it sounds like as it starts.
  if (plain_) {
    const std::optional<std::string> cue = CueOfCommandLine(line);
    const std::optional<std::string_view> caption = cue ? CaptionOfCue(*cue) : std::nullopt;
    if (caption) Send("[sound: " + std::string(*caption) + "]\n");
  }
  const int child = StartPlayer(line);
  if (child > 0) WaitForPlayer(child);
  // A player may have reset the terminal through /dev/tty (stty sane): its echo may have
  // written on the screen, so the screen is drawn afresh once the modes are ours again.
  termios now{};
  if (link_.rawActive && tcgetattr(link_.inFd, &now) == 0 && !SameModes(now, link_.raw)) {
    needFullRedraw_ = true;
  }
  if (link_.rawActive || link_.suspended) TakeTerminal();
}

// The handlers know the player from the moment it exists: a Ctrl-Z or Ctrl-C that lands while
// it is being started waits for the spawn, then stops or ends the player with the game.
int TerminalHost::StartPlayer(const std::string& line) {
  const SignalsHeld held(kPlayerSignals);
  const int child = StartShellCommand(line);
  link_.player = child > 0 ? child : 0;
  return child;
}

void TerminalHost::WaitForPlayer(int child) {
  const int watch = WatchChild(child);
  std::optional<ChildEndWakes> wakes;
  if (watch < 0) wakes.emplace(link_.wakeWriteFd);
  while (!PlayerEnded(child)) {
    Pump(std::nullopt, watch);
    if (ServiceWakeUps()) Flush();
  }
  if (watch >= 0) close(watch);
}

// Reaped and forgotten in one step, so that no handler signals a process id the system may
// already have given to another.
bool TerminalHost::PlayerEnded(int child) {
  const SignalsHeld held(kPlayerSignals);
  if (!ShellCommandEnded(child)) return false;
  link_.player = 0;
  return true;
}

}  // namespace rw
