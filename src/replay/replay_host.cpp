#include "replay/replay_host.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace rw {

// Opened without blocking (a FIFO with no reader fails at once rather than hanging the start),
// and never handed to the players the game starts. Emptied here, once every check that could
// refuse the start has passed.
int OpenRecordFile(const std::string& path) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

SinceStart::SinceStart(Host& host) : host_(host), start_(host.SteadySeconds()) {}

double SinceStart::Seconds() { return std::max(0.0, host_.SteadySeconds() - start_); }

int64_t SinceStart::Millis() { return static_cast<int64_t>(Seconds() * 1000.0); }

RecordingHost::RecordingHost(Host& inner, int fd,
                             std::function<std::optional<WindowSize>()> windowSize)
    : ForwardingHost(inner), fd_(fd), windowSize_(std::move(windowSize)), clock_(inner) {
  Write(ReplayHeader(inner_.CommandTail()));
  NoteWindowSize();
}

std::string RecordingHost::WhyNotKept() const {
  if (kept_) return {};
  std::string why =
      unplayableKey_ ? "a key came that no keyboard gives" : std::string(std::strerror(failure_));
  why += lines_ > 0 ? "; it holds the game up to its line " + std::to_string(lines_)
                    : "; it holds nothing";
  if (cutLine_) why += " and the start of one more, which a replay leaves out";
  return why;
}

RecordingHost::~RecordingHost() {
  if (fd_ >= 0) close(fd_);
}

void RecordingHost::Present(const ScreenImage& screen) {
  screen_ = screen;
  inner_.Present(screen);
}

std::string RecordingHost::ReadKey() {
  std::string key = inner_.ReadKey();
  NoteWindowSize();
  if (key.empty()) return key;  // no key: the game simply asks again
  if (KeyToken(key)) {
    Write(KeyLine(clock_.Millis(), key, ScreenFingerprint(screen_)));
  } else {
    kept_ = false;  // a key no keyboard gives: what follows could not be played again
    unplayableKey_ = true;
  }
  return key;
}

std::string RecordingHost::TimeOfDayText() {
  std::string text = inner_.TimeOfDayText();
  Write(SeedLine(clock_.Millis(), text));
  return text;
}

std::optional<FileStart> RecordingHost::ReadGameFile(const std::string& name, std::size_t limit) {
  std::optional<FileStart> file = inner_.ReadGameFile(name, limit);
  Write(FileLine(clock_.Millis(), name, file ? &file->bytes : nullptr, file && file->cut));
  return file;
}

bool RecordingHost::SaveGameFile(const std::string& name, std::string_view bytes) {
  const bool saved = inner_.SaveGameFile(name, bytes);
  Write(SaveLine(clock_.Millis(), name, saved));
  return saved;
}

void RecordingHost::NoteWindowSize() {
  if (!windowSize_) return;
  const std::optional<WindowSize> size = windowSize_();
  if (!size || size == lastSize_) return;
  lastSize_ = size;
  Write(SizeLine(clock_.Millis(), size->cols, size->rows));
}

namespace {

// A write of the recording whose failure is the recording's alone: a reader of the FIFO that
// went away (SIGPIPE) or a file size limit reached (SIGXFSZ) would otherwise end the game. Both
// are held off while it writes, and one it raised itself is taken back before they open again;
// one that came from anywhere else (it was already waiting, or the write did not fail so) is
// left to arrive.
ssize_t WriteOnce(int fd, const char* bytes, size_t length) {
  sigset_t quiet;
  sigset_t before;
  sigset_t waiting;
  sigemptyset(&quiet);
  sigaddset(&quiet, SIGPIPE);
  sigaddset(&quiet, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &quiet, &before);
  sigpending(&waiting);
  const bool pipeWaited = sigismember(&waiting, SIGPIPE) == 1;
  const bool sizeWaited = sigismember(&waiting, SIGXFSZ) == 1;
  const ssize_t written = write(fd, bytes, length);
  const int error = errno;
  sigpending(&waiting);
  for (const auto& [sig, waited, raisedBy] :
       {std::tuple{SIGPIPE, pipeWaited, EPIPE}, std::tuple{SIGXFSZ, sizeWaited, EFBIG}}) {
    if (written < 0 && error == raisedBy && !waited && sigismember(&waiting, sig) == 1) {
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, sig);
      int taken = 0;
      sigwait(&only, &taken);
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written;
}

}  // namespace

// A line goes whole or not at all: what a failed write left of it (a disk that filled up
// midway) is cut off again where the file can be cut, so the replay ends at its last whole
// line. Once one line is lost, none follows: the replay would skip a key.
void RecordingHost::Write(const std::string& line) {
  if (!kept_) return;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = WriteOnce(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = n < 0 ? errno : ENOSPC;
      kept_ = false;
      if (done > 0 && ftruncate(fd_, static_cast<off_t>(whole_)) != 0) cutLine_ = true;
      return;
    }
    done += static_cast<size_t>(n);
  }
  whole_ += line.size();
  lines_ += static_cast<int>(std::count(line.begin(), line.end(), '\n'));  // the header is two
}

ReplayHost::ReplayHost(Host& inner, Replay replay, double pace,
                       std::function<void(const std::string&)> stop, CommandLines localCommand)
    : ForwardingHost(inner),
      replay_(std::move(replay)),
      pace_(pace),
      stop_(std::move(stop)),
      localCommand_(std::move(localCommand)),
      clock_(inner) {}

void ReplayHost::Present(const ScreenImage& screen) {
  screen_ = ScreenFingerprint(screen);
  inner_.Present(screen);
}

// The next thing the game takes from the replay; the window's sizes are the replaying window's
// own business.
// Each event is spelled out from the replay's lines once, when it comes next.
const ReplayEvent* ReplayHost::Next() {
  for (;; ++next_) {
    if (next_ >= replay_.events.size()) return nullptr;
    if (shown_ != next_ || !current_) {
      current_ = replay_.events[next_];
      shown_ = next_;
    }
    if (current_->kind != ReplayEvent::Kind::kSize) return &*current_;
  }
}

void ReplayHost::HandOver() { playing_ = false; }

// What the replay holds where the game asks for something else, in the message that stops it.
std::string ReplayHost::Held(const ReplayEvent& event) {
  switch (event.kind) {
    case ReplayEvent::Kind::kSeed:
      return "the start of a new game";
    case ReplayEvent::Kind::kKey:
      return "a key";
    case ReplayEvent::Kind::kFile:
      return "a read of " + event.name;
    case ReplayEvent::Kind::kSave:
      return "a save of " + event.name;
    case ReplayEvent::Kind::kSize:
      break;
  }
  return "a window size";
}

// Waits for the replayed key's time, watching the keyboard meanwhile. A millisecond is as
// fine as a replay's times go: closer than that the key is due.
bool ReplayHost::PlayerPressesAKeyBy(double seconds) {
  for (double left = seconds - clock_.Seconds(); left > 0.001; left = seconds - clock_.Seconds()) {
    if (inner_.KeyWaiting(left)) return true;
  }
  return inner_.KeyWaiting(0);
}

void ReplayHost::Stop(const ReplayEvent& event, const std::string& what) {
  playing_ = false;
  stop_("at line " + std::to_string(event.line) + ": " + what);
  std::abort();  // the keys that follow would answer the wrong questions
}

void ReplayHost::StopHere() {
  if (stepping_) raise(SIGSTOP);
}

std::string ReplayHost::ReadKey() {
  if (!playing_) return inner_.ReadKey();
  const ReplayEvent* event = Next();
  if (event && event->kind != ReplayEvent::Kind::kKey) {
    Stop(*event, "the game asks for a key where the replay holds " + Held(*event));
  }
  if (event && event->screen != screen_) {
    Stop(*event, "the key was pressed at another screen than the game shows");
  }
  if (!event || PlayerPressesAKeyBy(static_cast<double>(event->millis) / 1000.0 * pace_)) {
    StopHere();
    HandOver();
    return inner_.ReadKey();
  }
  StopHere();
  ++next_;
  return event->text;
}

// Whether or not the replay still plays: once it played a rigwain.cfg, the player in the game's
// hands may be the recording player's.
void ReplayHost::RunCommand(const std::string& line) {
  const std::string local = localCommand_(line);
  if (!local.empty()) inner_.RunCommand(local);
}

ReplayEvent ReplayHost::Expect(ReplayEvent::Kind kind, const std::string& name, const char* asked) {
  const ReplayEvent* event = Next();
  if (event->kind != kind || event->name != name) {
    Stop(*event,
         std::string("the game ") + asked + " " + name + " where the replay holds " + Held(*event));
  }
  ++next_;
  return *event;  // a copy: the next event is spelled out in its place
}

std::optional<FileStart> ReplayHost::ReadGameFile(const std::string& name, std::size_t limit) {
  if (playing_ && !Next()) HandOver();
  if (!playing_) return inner_.ReadGameFile(name, limit);
  const ReplayEvent event = Expect(ReplayEvent::Kind::kFile, name, "reads");
  if (!event.found) return std::nullopt;
  FileStart file{event.text.substr(0, limit), event.cut || event.text.size() > limit};
  return file;
}

bool ReplayHost::SaveGameFile(const std::string& name, std::string_view bytes) {
  if (playing_ && !Next()) HandOver();
  if (!playing_) return inner_.SaveGameFile(name, bytes);
  return Expect(ReplayEvent::Kind::kSave, name, "saves").found;
}

std::string ReplayHost::TimeOfDayText() {
  if (!playing_) return inner_.TimeOfDayText();
  const ReplayEvent* event = Next();
  if (!event) {
    HandOver();
    return inner_.TimeOfDayText();
  }
  if (event->kind != ReplayEvent::Kind::kSeed) {
    Stop(*event, "the game begins a new game where the replay holds " + Held(*event));
  }
  ++next_;
  return event->text;
}

}  // namespace rw
