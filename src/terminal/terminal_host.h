#pragma once
// The game on a real terminal: raw keys, a diff of the screen image sent in one write, the
// clock, sleeps, the players' command lines, and the terminal given back on every way out.

#include <sys/types.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/written_rows.h"
#include "terminal/key_decoder.h"
#include "terminal/plain_keys.h"
#include "terminal/render.h"
#include "terminal/signals.h"

namespace rw {

class TerminalHost : public Host {
 public:
  // The terminal on standard input and output, with the process's signal handling, atexit and
  // terminate handlers set up to give it back, its key strings read from the terminfo entry
  // TERM names, and the character locale chosen. When either is not a terminal, or TERM names
  // one that cannot place the cursor, says so on standard error and ends the program with
  // status 2 before anything is drawn. In the plain mode (asked for, or chosen by TERM=dumb)
  // either may be a pipe or a file.
  static std::unique_ptr<TerminalHost> Open(std::string commandTail, bool plain = false);

  // The plain mode, for screen readers, braille displays, dumb terminals and pipes: not one
  // escape sequence, and at each wait the rows the game wrote since the last one as lines of
  // text, with a caption line for each cue. The keys come from the terminal, raw, as in the
  // drawn game; from a pipe or a file, as a PlainKeyReader takes them.
  struct Plain {};
  TerminalHost(Plain, int inFd, int outFd, std::string commandTail);

  // A host on the given terminal descriptors that leaves the process's signals alone (tests
  // drive one over a pseudo-terminal), reading the built-in key forms and the given strings.
  TerminalHost(int inFd, int outFd, std::string commandTail,
               std::vector<TerminalKey> terminalKeys = {});
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Give the terminal back: attributes reset, cursor shown, the cursor below the game's rows,
  // the modes as they were. Safe to call more than once.
  void Restore();

  void Present(const ScreenImage& screen) override;
  std::string ReadKey() override;
  bool KeyWaiting(double seconds) override;
  double SecondsSinceMidnight() override;
  std::string TimeOfDayText() override;
  // The monotonic clock less the time spent stopped.
  double SteadySeconds() override;
  void Wait(double seconds) override;
  void RunCommand(const std::string& line) override;
  std::string CommandTail() override { return commandTail_; }
  // The game's files where the game's folders put them (see terminal/game_folder.h).
  std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) override;
  bool SaveGameFile(const std::string& name, std::string_view bytes) override;

  bool WindowTooSmall() const { return tooSmall_; }
  // The window's size as the terminal tells it, where it does.
  std::optional<std::pair<int, int>> WindowSize() const;

 private:
  TerminalHost(int inFd, int outFd, std::string commandTail, std::vector<TerminalKey> terminalKeys,
               bool ownsSignals, bool plain = false);

  void TakeTerminal();
  void CheckWindowSize();
  void AskToGrow();
  bool ServiceWakeUps();
  void HoldWhileTooSmall();
  bool Pump(std::optional<double> seconds, int alsoFd = -1);
  void TakeInWhatWaits(short events, double now);
  ssize_t ReadWaiting(char* bytes, size_t size);
  void TakeIn(std::string_view bytes);
  int StartPlayer(const std::string& line);
  void WaitForPlayer(int child);
  bool PlayerEnded(int child);
  void Flush();
  void Send(const std::string& bytes);
  [[noreturn]] void LoseInput();
  void PresentPlain(const ScreenImage& screen);
  std::string PlainRow(int row) const;
  bool KeysFromPipe() const { return plain_ && !keysFromTerminal_; }

  TerminalLink link_;
  int wakeReadFd_ = -1;
  bool wakePending_ = false;  // poll found bytes in the self-pipe
  int readFd_ = -1;           // the keyboard read through a description of our own
  bool ownsSignals_ = false;
  std::string commandTail_;
  Glyphs glyphs_ = Glyphs::kAscii;
  KeyDecoder decoder_;
  double decoderClock_ = 0;        // when the decoder last heard of the time
  std::deque<std::string> typed_;  // keys typed while the game could be seen, not yet read
  ScreenImage model_;              // what the game last presented
  ScreenImage shown_;              // what the terminal shows
  bool needFullRedraw_ = true;
  bool tooSmall_ = false;
  bool tooSmallShown_ = false;
  bool askedToGrow_ = false;

  bool plain_ = false;
  bool keysFromTerminal_ = true;  // in the plain mode, whether standard input is a terminal
  bool readingKeys_ = false;      // a pipe's bytes are read only while the game wants a key
  bool sayAgain_ = false;         // back from Ctrl-Z: the last lines are said again
  WrittenRows written_;
  std::string lastSaid_;
  PlainKeyReader pipeKeys_;
};

}  // namespace rw
