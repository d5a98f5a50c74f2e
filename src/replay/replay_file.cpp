#include "replay/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/pc_keys.h"

namespace rw {
namespace {

constexpr std::string_view kMagic = "rigwain replay ";
// About 31 years of play: any more is a damaged number, not a long trip.
constexpr int64_t kLongestMillis = int64_t{1} << 40;

// The words of a line, split at single blanks: an empty word is a damaged line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (;;) {
    const size_t blank = line.find(' ');
    words.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) return words;
    line.remove_prefix(blank + 1);
  }
}

// A whole number of plain digits, no sign, within [0, most].
std::optional<int64_t> Number(std::string_view word, int64_t most) {
  if (word.empty() || word.size() > 13) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || word[0] == '-' || value > most)
    return std::nullopt;
  return value;
}

bool IsTimeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  const auto hours = Number(text.substr(0, 2), 23);
  const auto minutes = Number(text.substr(3, 2), 59);
  const auto seconds = Number(text.substr(6, 2), 59);
  return hours && minutes && seconds;
}

bool IsPlainText(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

std::optional<std::string> KeyFromToken(std::string_view token) {
  std::string key;
  if (token.size() == 1 && token[0] != '#' && token[0] > 0x20 && token[0] < 0x7f) {
    key = std::string(token);
  } else if (token.substr(0, 3) == "#0:") {
    const auto scan = Number(token.substr(3), 255);
    if (!scan) return std::nullopt;
    key = {'\0', static_cast<char>(*scan)};
  } else if (token.substr(0, 1) == "#") {
    const auto code = Number(token.substr(1), 255);
    if (!code) return std::nullopt;
    key = std::string(1, static_cast<char>(*code));
  } else {
    return std::nullopt;
  }
  // The one spelling of each key, so a file reads back as it was written.
  if (!IsValidKey(key) || KeyToken(key) != token) return std::nullopt;
  return key;
}

std::optional<uint64_t> Fingerprint(std::string_view word) {
  uint64_t value = 0;
  if (word.size() != 16) return std::nullopt;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  for (char c : word) {
    if (c >= 'A' && c <= 'F') return std::nullopt;  // written in small letters only
  }
  return value;
}

// A name of one of the game's own files: it is only ever compared with the names the game asks
// for, never opened.
bool IsGameFileName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
      return false;
  }
  return true;
}

constexpr char kHexDigits[] = "0123456789abcdef";

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex == "-") return std::string();
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const char* high = std::strchr(kHexDigits, hex[i]);
    const char* low = std::strchr(kHexDigits, hex[i + 1]);
    if (!hex[i] || !hex[i + 1] || !high || !low) return std::nullopt;
    bytes += static_cast<char>((high - kHexDigits) * 16 + (low - kHexDigits));
  }
  return bytes;
}

std::string LineNumbered(int line, const std::string& what) {
  return "line " + std::to_string(line) + " " + what;
}

// One event line, or the reason it is not one.
std::variant<ReplayEvent, std::string> ReadEvent(std::string_view text, int line) {
  const std::vector<std::string_view> words = Words(text);
  ReplayEvent event;
  event.line = line;
  const std::string damaged = LineNumbered(line, "is damaged");
  if (words.size() < 2) return damaged;
  const auto millis = Number(words[1], kLongestMillis);
  if (!millis) return damaged;
  event.millis = *millis;
  if (words[0] == "seed" && words.size() == 3 && IsTimeOfDay(words[2])) {
    event.kind = ReplayEvent::Kind::kSeed;
    event.text = std::string(words[2]);
    return event;
  }
  if (words[0] == "key" && words.size() == 4) {
    const auto key = KeyFromToken(words[2]);
    if (!key) return LineNumbered(line, "holds a key no keyboard gives: " + std::string(words[2]));
    const auto screen = Fingerprint(words[3]);
    if (!screen) return damaged;
    event.kind = ReplayEvent::Kind::kKey;
    event.text = *key;
    event.screen = *screen;
    return event;
  }
  if (words[0] == "file" && (words.size() == 4 || words.size() == 5) && IsGameFileName(words[2])) {
    event.kind = ReplayEvent::Kind::kFile;
    event.name = std::string(words[2]);
    event.found = words[3] != "none";
    event.cut = words[3] == "cut";
    if (words.size() == 4 && words[3] == "none") return event;
    const auto bytes = words.size() == 5 ? FromHex(words[4]) : std::nullopt;
    if ((words[3] != "whole" && words[3] != "cut") || !bytes) return damaged;
    event.text = *bytes;
    return event;
  }
  if (words[0] == "save" && words.size() == 4 && IsGameFileName(words[2]) &&
      (words[3] == "ok" || words[3] == "failed")) {
    event.kind = ReplayEvent::Kind::kSave;
    event.name = std::string(words[2]);
    event.found = words[3] == "ok";
    return event;
  }
  if (words[0] == "size" && words.size() == 4) {
    const auto cols = Number(words[2], 9999);
    const auto rows = Number(words[3], 9999);
    if (!cols || !rows) return damaged;
    event.kind = ReplayEvent::Kind::kSize;
    event.cols = static_cast<int>(*cols);
    event.rows = static_cast<int>(*rows);
    return event;
  }
  return damaged;
}

// The header: the format's name and a version this game plays.
std::optional<std::string> ReadHeader(std::string_view first) {
  if (first.substr(0, kMagic.size()) != kMagic) return "is not a replay file";
  const auto version = Number(first.substr(kMagic.size()), 999999);
  if (!version || *version == 0) return "is not a replay file";
  if (*version > kReplayVersion) {
    return "is a replay of a newer format (version " + std::to_string(*version) +
           "); this game plays version " + std::to_string(kReplayVersion);
  }
  return std::nullopt;
}

// A line of the file without its line end (a mailed file may come back with CR LF).
std::string_view LineAt(std::string_view bytes, size_t start, size_t end) {
  std::string_view text = bytes.substr(start, end - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

constexpr int kFirstEventLine = 3;

}  // namespace

ReplayEvent ReplayEvents::operator[](size_t i) const {
  const std::string_view bytes(text_);
  const size_t start = starts_[i];
  auto event = ReadEvent(LineAt(bytes, start, bytes.find('\n', start)),
                         static_cast<int>(i) + kFirstEventLine);
  // Every line was read once already: it reads the same again.
  return std::get<ReplayEvent>(std::move(event));
}

std::variant<Replay, std::string> ReadReplay(std::string bytes) {
  if (bytes.size() > kReplayFileLimit) return "is too large for a replay";
  Replay replay;
  const std::string_view all(bytes);
  // Where each event line begins, counted first so that the list is made once at its size. No
  // event line is shorter than "save 0 a ok" and its line end, so a file of empty lines (which
  // is refused anyway) cannot make the list larger than a third of the file.
  constexpr size_t kShortestEventLine = 12;
  const size_t lineEnds = static_cast<size_t>(std::count(all.begin(), all.end(), '\n'));
  std::vector<uint32_t> starts;
  starts.reserve(std::min(lineEnds > 2 ? lineEnds - 2 : 0, all.size() / kShortestEventLine));
  int line = 0;
  int64_t last = 0;
  size_t at = 0;
  while (at < all.size()) {
    ++line;
    const size_t end = all.find('\n', at);
    const std::string_view text = LineAt(all, at, end == std::string_view::npos ? all.size() : end);
    if (line == 1) {
      if (auto wrong = ReadHeader(text)) return *wrong;
    }
    if (end == std::string_view::npos) {
      // A recording ends in a line cut short only where its writing stopped midway (a disk
      // that filled up): everything before it is whole and plays.
      if (line < kFirstEventLine) return LineNumbered(line, "is cut short");
      replay.cutLine = line;
      break;
    }
    const size_t start = at;
    at = end + 1;
    if (line == 1) continue;
    if (line == 2) {
      if (text.substr(0, 4) != "tail" || (text.size() > 4 && text[4] != ' ') ||
          text.size() > 5 + kReplayTailLimit || !IsPlainText(text)) {
        return LineNumbered(line, "is damaged");
      }
      replay.tail = std::string(text.substr(text.size() > 4 ? 5 : 4));
      continue;
    }
    auto event = ReadEvent(text, line);
    if (auto* wrong = std::get_if<std::string>(&event)) return *wrong;
    const int64_t millis = std::get<ReplayEvent>(event).millis;
    if (!starts.empty() && millis < last) {
      return LineNumbered(line, "is damaged: its time goes back");
    }
    last = millis;
    starts.push_back(static_cast<uint32_t>(start));
  }
  if (line == 0) return "is not a replay file";
  if (line == 1) return LineNumbered(2, "is missing");
  replay.events = ReplayEvents(std::move(bytes), std::move(starts));
  return replay;
}

// Read whole into memory of the file's own size, once its size is known to be within the
// limit: the file is never read further than that, even one that grows while it is read (a
// recording still going on plays up to where it was).
std::variant<Replay, std::string> LoadReplay(const std::string& path) {
  const std::string unreadable =
      "cannot be read as a replay file (missing, unreadable or not a plain file)";
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return unreadable;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return unreadable;
  }
  if (static_cast<uintmax_t>(info.st_size) > kReplayFileLimit) {
    close(fd);
    return "is too large for a replay";
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = read(fd, bytes.data() + got, bytes.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      close(fd);
      return unreadable;
    }
    if (count == 0) break;
    got += static_cast<size_t>(count);
  }
  close(fd);
  bytes.resize(got);
  return ReadReplay(std::move(bytes));
}

std::string ReplayHeader(std::string_view tail) {
  std::string clean;
  for (char c : tail.substr(0, kReplayTailLimit)) clean += c >= 0x20 && c <= 0x7e ? c : '?';
  return std::string(kMagic) + std::to_string(kReplayVersion) + "\ntail" +
         (clean.empty() ? "" : " " + clean) + "\n";
}

std::string SeedLine(int64_t millis, std::string_view timeOfDay) {
  return "seed " + std::to_string(millis) + " " + std::string(timeOfDay) + "\n";
}

std::string KeyLine(int64_t millis, std::string_view key, uint64_t screen) {
  char fingerprint[17];
  std::snprintf(fingerprint, sizeof fingerprint, "%016llx",
                static_cast<unsigned long long>(screen));
  return "key " + std::to_string(millis) + " " + KeyToken(key).value() + " " + fingerprint + "\n";
}

std::string SizeLine(int64_t millis, int cols, int rows) {
  return "size " + std::to_string(millis) + " " + std::to_string(cols) + " " +
         std::to_string(rows) + "\n";
}

std::string FileLine(int64_t millis, std::string_view name, const std::string* bytes, bool cut) {
  std::string line = "file " + std::to_string(millis) + " " + std::string(name);
  if (!bytes) return line + " none\n";
  line += cut ? " cut " : " whole ";
  if (bytes->empty()) return line + "-\n";
  for (unsigned char c : *bytes) {
    line += kHexDigits[c >> 4];
    line += kHexDigits[c & 15];
  }
  return line + "\n";
}

std::string SaveLine(int64_t millis, std::string_view name, bool saved) {
  return "save " + std::to_string(millis) + " " + std::string(name) +
         (saved ? " ok\n" : " failed\n");
}

std::optional<std::string> KeyToken(std::string_view key) {
  if (!IsValidKey(key)) return std::nullopt;
  const auto code = static_cast<unsigned char>(key.back());
  if (code > 0x20 && code < 0x7f && code != '#' && key.size() == 1) return std::string(key);
  // Appended piece by piece: `"#" + std::to_string(code)` prepends in place, where g++ 12 at
  // -O3 warns falsely that the copy may overlap (-Wrestrict inside std::string).
  std::string token = key.size() == 2 ? "#0:" : "#";
  token += std::to_string(code);
  return token;
}

uint64_t ScreenFingerprint(const ScreenImage& screen) {
  // FNV-1a over the cells' code points, then the cursor.
  uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&hash](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xff;
      hash *= 0x100000001b3ull;
    }
  };
  for (const auto& row : screen.cells) {
    for (char32_t c : row) mix(static_cast<uint32_t>(c));
  }
  mix(static_cast<uint32_t>(screen.cursorRow));
  mix(static_cast<uint32_t>(screen.cursorCol));
  mix(screen.cursorVisible ? 1u : 0u);
  return hash;
}

}  // namespace rw
