#include "sound/player_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace rw {
namespace {

constexpr const char* kPlayerFile = "rigwain.cfg";
constexpr const char* kPlayerFileDraft = "rigwain.cfg.new";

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

std::optional<std::string> ReadPlayerFile() {
  std::ifstream file(kPlayerFile, std::ios::binary);
  if (!file) return std::nullopt;
  try {
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return FirstItem(text);
  } catch (const std::ios_base::failure&) {
    // Opened but not readable (a folder of that name, a read error): nothing remembered.
    return std::nullopt;
  }
}

bool SavePlayerFile(const std::string& player) {
  // Written beside the old file and renamed over it, so a full disk or a crash mid-write
  // never leaves the next start with half a command.
  {
    std::ofstream draft(kPlayerFileDraft, std::ios::binary | std::ios::trunc);
    draft << player << "\r\n";
    draft.close();
    if (!draft) {
      std::error_code ignored;
      std::filesystem::remove(kPlayerFileDraft, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(kPlayerFileDraft, kPlayerFile, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(kPlayerFileDraft, ignored);
    return false;
  }
  return true;
}

}  // namespace rw
