#pragma once
// Replays sit in front of any host as decorators: one writes down what passes through it (the
// seeds and the keys the game takes, with their times), the other hands the game what a replay
// file holds instead of what the machine would give, and passes everything else through.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host.h"
#include "replay/replay_file.h"

namespace rw {

// The time since a host's start on its steady clock: a wait across midnight counts whole, a
// clock set back or forward counts for nothing, and neither does a stop.
class SinceStart {
 public:
  explicit SinceStart(Host& host);
  double Seconds();
  int64_t Millis();

 private:
  Host& host_;
  double start_;
};

struct WindowSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

// Passes every call through to the host behind it: a replay's two decorators override only
// what they change.
class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(Host& inner) : inner_(inner) {}

  void Present(const ScreenImage& screen) override { inner_.Present(screen); }
  std::string ReadKey() override { return inner_.ReadKey(); }
  bool KeyWaiting(double seconds) override { return inner_.KeyWaiting(seconds); }
  double SecondsSinceMidnight() override { return inner_.SecondsSinceMidnight(); }
  double SteadySeconds() override { return inner_.SteadySeconds(); }
  std::string TimeOfDayText() override { return inner_.TimeOfDayText(); }
  void Wait(double seconds) override { inner_.Wait(seconds); }
  void RunCommand(const std::string& line) override { inner_.RunCommand(line); }
  std::string CommandTail() override { return inner_.CommandTail(); }
  std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) override {
    return inner_.ReadGameFile(name, limit);
  }
  bool SaveGameFile(const std::string& name, std::string_view bytes) override {
    return inner_.SaveGameFile(name, bytes);
  }

 protected:
  Host& inner_;
};

// The file a replay is recorded into, created or emptied, or -1 with errno set.
int OpenRecordFile(const std::string& path);

// Writes a replay of the run to an open file, one whole line at a time, so whatever ends the
// run the replay is kept up to its last key.
class RecordingHost : public ForwardingHost {
 public:
  // The file descriptor is the host's to close. `windowSize` tells the window's size, where
  // the host has a window.
  RecordingHost(Host& inner, int fd, std::function<std::optional<WindowSize>()> windowSize = {});
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // False once a line could not be written (the disk full, a reader gone, a file size limit):
  // the replay stops there, and the game plays on.
  bool Kept() const { return kept_; }
  // What went wrong and how much of the game the file holds, for the player; empty while kept.
  std::string WhyNotKept() const;

  void Present(const ScreenImage& screen) override;
  std::string ReadKey() override;
  std::string TimeOfDayText() override;
  std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) override;
  bool SaveGameFile(const std::string& name, std::string_view bytes) override;

 private:
  void Write(const std::string& line);
  void NoteWindowSize();

  int fd_;
  std::function<std::optional<WindowSize>()> windowSize_;
  std::optional<WindowSize> lastSize_;
  SinceStart clock_;
  ScreenImage screen_;
  bool kept_ = true;
  bool unplayableKey_ = false;
  int failure_ = 0;       // errno of the write that failed
  size_t whole_ = 0;      // bytes of whole lines written
  int lines_ = 0;         // whole lines written
  bool cutLine_ = false;  // a failed line's start stays in the file (a FIFO cannot be cut)
};

// Plays a replay: the seeds and keys come from it, at the recorded times scaled by `pace`
// (0.01 plays a run recorded at the normal pace a hundred times as fast), until it ends or the
// player presses a key; from then on the keyboard plays. The game's files read back as they
// were recorded, so the same rigwain.cfg and rigwain.txt make the same screens on any machine,
// and a save writes nothing: the replaying player's own files stay as they are. A replay that
// no longer matches the game (a key for a screen that is not shown, a new trip where it holds
// a key) calls `stop` with what went wrong, which must end the program: going on would play
// keys into the wrong questions.
//
// The player command in a recorded rigwain.cfg is the recording player's, and a replay file is
// anybody's: no command line the game builds is run as it is. `localCommand` turns each into
// the line this machine's own player would run for the same cue (empty: play nothing).
class ReplayHost : public ForwardingHost {
 public:
  using CommandLines = std::function<std::string(const std::string& line)>;
  ReplayHost(Host& inner, Replay replay, double pace,
             std::function<void(const std::string& what)> stop, CommandLines localCommand);

  // Stop the process (SIGSTOP) before each key the replay hands over, and once at the
  // hand-over to the keyboard, so a test can look at the screen the key answers and send
  // SIGCONT when it has.
  void StopAtEveryKey() { stepping_ = true; }
  // True while the replay plays; false once it ended or the player took over.
  bool Playing() const { return playing_; }

  void Present(const ScreenImage& screen) override;
  std::string ReadKey() override;
  std::string TimeOfDayText() override;
  void RunCommand(const std::string& line) override;
  std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) override;
  bool SaveGameFile(const std::string& name, std::string_view bytes) override;

 private:
  const ReplayEvent* Next();
  // The next event, when it is of the kind (and for files the name) the game asks for.
  ReplayEvent Expect(ReplayEvent::Kind kind, const std::string& name, const char* asked);
  void HandOver();
  static std::string Held(const ReplayEvent& event);
  bool PlayerPressesAKeyBy(double seconds);
  void Stop(const ReplayEvent& event, const std::string& what);
  void StopHere();

  Replay replay_;
  size_t next_ = 0;
  std::optional<ReplayEvent> current_;  // the event at `shown_`, spelled out
  size_t shown_ = 0;
  double pace_;
  std::function<void(const std::string&)> stop_;
  CommandLines localCommand_;
  SinceStart clock_;
  uint64_t screen_ = 0;
  bool playing_ = true;
  bool stepping_ = false;
};

}  // namespace rw
