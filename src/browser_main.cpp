// Rigwain in a web page: the same game over the browser host.

#include <optional>
#include <string>

#include "platform/browser_host.h"
#include "platform/files.h"
#include "shell/machine.h"
#include "start/startup.h"

namespace {

// The game still opens its files by name in its folder, which in the page is a folder in
// memory: the player's file and the notes are laid there before it starts, and a player's
// file the game wrote there goes back to the browser's storage at the next key.
class PageFolder final : public rw::Host {
 public:
  explicit PageFolder(rw::BrowserHost& page) : page_(page) {
    for (const std::string name : {kPlayerFile, "rigwain.txt"}) {
      if (const std::optional<rw::FileStart> file = page_.ReadGameFile(name, kLimit)) {
        rw::ReplaceFile(name, file->bytes);
        if (name == kPlayerFile) saved_ = file->bytes;
      }
    }
  }

  void Present(const rw::ScreenImage& screen) override { page_.Present(screen); }
  std::string ReadKey() override {
    KeepPlayerFile();
    return page_.ReadKey();
  }
  double SecondsSinceMidnight() override { return page_.SecondsSinceMidnight(); }
  std::string TimeOfDayText() override { return page_.TimeOfDayText(); }
  void Wait(double seconds) override { page_.Wait(seconds); }
  void RunCommand(const std::string& line) override { page_.RunCommand(line); }
  std::string CommandTail() override { return page_.CommandTail(); }

 private:
  static constexpr const char* kPlayerFile = "rigwain.cfg";
  static constexpr std::size_t kLimit = 64 * 1024;

  void KeepPlayerFile() {
    const std::optional<rw::FileStart> file = rw::ReadFileStart(kPlayerFile, kLimit);
    if (!file || file->bytes == saved_) return;
    if (page_.SaveGameFile(kPlayerFile, file->bytes)) saved_ = file->bytes;
  }

  rw::BrowserHost& page_;
  std::string saved_;
};

}  // namespace

int main() {
  static rw::BrowserHost page;
  static rw::XorshiftRandom random;
  page.AwaitStart();
  static PageFolder host(page);
  rw::UseHost(host);
  rw::UseRandom(random);
  rw::RunGame();
  page.ShowGameOver();
  return 0;
}
