#include "sound/player_file.h"

#include "shell/machine.h"

namespace rw {
namespace {

constexpr const char* kPlayerFile = "rigwain.cfg";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> FirstItem(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at == text.size()) return std::nullopt;
  if (text[at] == '"') {
    // A quoted command keeps its commas and blanks; an unclosed quote runs to the line end.
    const std::size_t start = at + 1;
    std::size_t end = start;
    while (end < text.size() && text[end] != '"' && !IsLineEnd(text[end])) ++end;
    return std::string(text.substr(start, end - start));
  }
  std::size_t end = at;
  while (end < text.size() && text[end] != ',' && !IsLineEnd(text[end])) ++end;
  while (end > at && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(at, end - at));
}

std::optional<std::string> ReadPlayerFile() { return ReadPlayerFile(TheHost()); }

std::optional<std::string> ReadPlayerFile(Host& host) {
  // The item ends on the first line, so only its start is read; a first line longer than any
  // command line a player needs is cut there.
  const std::optional<FileStart> file = host.ReadGameFile(kPlayerFile, kPlayerFileLimit);
  if (!file) return std::nullopt;
  return FirstItem(file->bytes);
}

bool SavePlayerFile(const std::string& player) {
  // The old file stays whole until the new one is complete, so a full disk or a crash
  // mid-write never leaves the next start with half a command.
  return TheHost().SaveGameFile(kPlayerFile, player + "\r\n");
}

}  // namespace rw
