#pragma once
// The machine as a web page: the console drawn in the page, keys from the page's keyboard and
// its touch keys, pauses on the browser's timers, cues played with Web Audio, the player's
// choice kept in the browser's storage. Every wait suspends the game (Asyncify) and hands the
// browser back its thread, so a page at a question uses no CPU.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host.h"
#include "platform/written_rows.h"

namespace rw {

class BrowserHost : public Host {
 public:
  void Present(const ScreenImage& screen) override;
  std::string ReadKey() override;
  double SecondsSinceMidnight() override;
  std::string TimeOfDayText() override;
  void Wait(double seconds) override;
  void RunCommand(const std::string& line) override;
  bool KeyWaiting(double seconds) override;
  std::string CommandTail() override;
  std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) override;
  bool SaveGameFile(const std::string& name, std::string_view bytes) override;

  // Browsers keep sound off until the page is touched: the game starts on the first key.
  void AwaitStart();
  // The game has ended: the page offers to play again.
  void ShowGameOver();

  // A replay file opened or dropped on the start screen, taken at the start: its name as the
  // player's browser gave it and its bytes (one more than a replay may hold, where it held
  // more). None when the player simply started.
  struct ReplayStart {
    std::string name;
    std::string bytes;
  };
  std::optional<ReplayStart> TakeReplay();
  // The one line that says why a replay cannot be played, shown on the start screen, which
  // is then ready again.
  void RefuseReplay(const std::string& line);
  // A replay that no longer matches the game has stopped it: the line is shown and the game
  // never goes on (the page offers to play again). Never returns.
  [[noreturn]] void StopReplay(const std::string& line);
  // The command tail the game reads in place of the address's, for a replay's own pace.
  void UseCommandTail(std::string tail) { tail_ = std::move(tail); }

  // Whether a trip is under way, asked at every screen: leaving the page then loses it, so
  // the page asks first. The host knows nothing of the game; its main does.
  void WatchTrip(std::function<bool()> underWay) { tripUnderWay_ = std::move(underWay); }
  // The replay of this game is being written to `path` in the page's own file system: the
  // page's "Save a replay" hands that file to the player.
  void KeepRecording(const std::string& path);

 private:
  void TellWhetherATripIsUnderWay();

  std::optional<std::string> tail_;
  std::function<bool()> tripUnderWay_;
  bool toldUnderWay_ = false;
  WrittenRows written_;  // what the page's live region reads out at each wait
};

}  // namespace rw
