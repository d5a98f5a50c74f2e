#include "platform/cue_name.h"

namespace rw {
namespace {

bool IsCueNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// The words of a line, split at blanks.
std::string_view LastWordBefore(std::string_view line, std::size_t end) {
  while (end > 0 && line[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && line[start - 1] != ' ') --start;
  return line.substr(start, end - start);
}

}  // namespace

std::optional<std::string> CueOfCommandLine(std::string_view line) {
  // The player's output is sent away after the file name; everything before the name is the
  // player and its options, which the page has no use for.
  const std::size_t redirect = line.rfind('>');
  std::string_view file =
      LastWordBefore(line, redirect == std::string_view::npos ? line.size() : redirect);
  constexpr std::string_view kWav = ".wav";
  if (file.size() <= kWav.size() || !file.ends_with(kWav)) return std::nullopt;
  file.remove_suffix(kWav.size());
  for (const char c : file) {
    if (!IsCueNameChar(c)) return std::nullopt;
  }
  return std::string(file);
}

}  // namespace rw
