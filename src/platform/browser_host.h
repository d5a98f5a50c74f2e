#pragma once
// The machine as a web page: the console drawn in the page, keys from the page's keyboard and
// its touch keys, pauses on the browser's timers, cues played with Web Audio, the player's
// choice kept in the browser's storage. Every wait suspends the game (Asyncify) and hands the
// browser back its thread, so a page at a question uses no CPU.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace rw {

class BrowserHost : public Host {
 public:
  void Present(const ScreenImage& screen) override;
  std::string ReadKey() override;
  double SecondsSinceMidnight() override;
  std::string TimeOfDayText() override;
  void Wait(double seconds) override;
  void RunCommand(const std::string& line) override;
  std::string CommandTail() override;
  std::optional<FileStart> ReadGameFile(const std::string& name, std::size_t limit) override;
  bool SaveGameFile(const std::string& name, std::string_view bytes) override;

  // Browsers keep sound off until the page is touched: the game starts on the first key.
  void AwaitStart();
  // The game has ended: the page offers to play again.
  void ShowGameOver();
};

}  // namespace rw
