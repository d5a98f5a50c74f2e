// Any bytes as "rigwain.cfg": the item read is the one the file's first line holds (a quoted
// text whole, any other up to a comma, blanks trimmed), it never holds a line end, the real
// file gives the same item from only its start, and a command saved comes back as it was.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/files.h"
#include "platform/host.h"
#include "shell/machine.h"
#include "sound/player_file.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

void CheckItem(std::string_view text) {
  const std::optional<std::string> item = rw::FirstItem(text);
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  FUZZ_CHECK(item.has_value() == (at < text.size()));
  if (!item) return;
  FUZZ_CHECK(item->find_first_of("\r\n") == std::string::npos);
  if (text[at] == '"') {
    // Up to the closing quote or the line end, whatever lies between.
    const std::string_view rest = text.substr(at + 1);
    FUZZ_CHECK(rest.substr(0, item->size()) == *item);
    FUZZ_CHECK(item->size() == rest.size() || rest[item->size()] == '"' ||
               IsLineEnd(rest[item->size()]));
    FUZZ_CHECK(item->find('"') == std::string::npos);
    return;
  }
  FUZZ_CHECK(text.substr(at, item->size()) == *item);
  FUZZ_CHECK(item->find(',') == std::string::npos);
  if (!item->empty()) FUZZ_CHECK(!IsBlank(item->front()) && !IsBlank(item->back()));
  // What stops the item: the end, a comma or a line end, after blanks only.
  size_t next = at + item->size();
  while (next < text.size() && IsBlank(text[next])) ++next;
  FUZZ_CHECK(next == text.size() || text[next] == ',' || IsLineEnd(text[next]));
  // An unquoted command is saved as it is and read back the same.
  FUZZ_CHECK(rw::FirstItem(*item + "\r\n") == item);
}

// The game's files are the real ones, in the working folder.
class FileHost : public rw::Host {
 public:
  void Present(const rw::ScreenImage&) override {}
  std::string ReadKey() override { std::abort(); }
  double SecondsSinceMidnight() override { return 0; }
  std::string TimeOfDayText() override { return "00:00:00"; }
  void Wait(double) override {}
  void RunCommand(const std::string&) override {}
  std::string CommandTail() override { return {}; }
  std::optional<rw::FileStart> ReadGameFile(const std::string& name, std::size_t limit) override {
    return rw::ReadFileStart(name, limit);
  }
  bool SaveGameFile(const std::string& name, std::string_view bytes) override {
    return rw::ReplaceFile(name, bytes);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The real file is written and read in a folder of our own.
  char folder[] = "/tmp/rigwain-cfg-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
  static FileHost host;
  rw::UseHost(host);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckItem(text);

  if (FILE* file = std::fopen("rigwain.cfg", "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  const std::optional<std::string> read = rw::ReadPlayerFile();
  FUZZ_CHECK(read == rw::FirstItem(std::string_view(text).substr(0, rw::kPlayerFileLimit)));
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const bool asWritten = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
  if (read && asWritten && text.size() <= rw::kPlayerFileLimit && text[at] != '"') {
    // Saved as one line through a draft and read back: an unquoted command is the same again.
    // (Only for files that end as the game writes them: each save waits for the disk.)
    FUZZ_CHECK(rw::SavePlayerFile(*read));
    FUZZ_CHECK(rw::ReadPlayerFile() == read);
  }
  return 0;
}
