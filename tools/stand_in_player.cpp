// The stand-in sound player, installed as "wplay", "plany" and "playwav": the players the game
// offers are not found on a Unix machine, so these take their place. The WAV file is the last
// word of the command line; options before it ("-b332255 -v30 -k") mean nothing here. The file
// is played through the first player the machine has; with none (or when it fails), the
// stand-in waits for as long as the sound lasts, so the game keeps its pace either way.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct SystemPlayer {
  const char* name;
  std::vector<std::string> quietOptions;  // no chatter, and exit when the sound ends
};

const SystemPlayer kSystemPlayers[] = {
    {"aplay", {"-q"}},
    {"paplay", {}},
    {"pw-play", {}},
    {"afplay", {}},
    {"ffplay", {"-nodisp", "-autoexit", "-loglevel", "quiet"}},
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The first executable of that name on PATH that is not one of us: a folder holding the
// stand-ins, or a link back to this program, is passed over.
std::optional<std::string> FindOnPath(const std::string& name, const struct stat& self) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string folders = path;
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry in PATH means the current folder.
    const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
    start = end + 1;
    const std::string candidate = folder + "/" + name;
    struct stat found;
    struct stat sibling;
    if (stat(candidate.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) continue;
    if (access(candidate.c_str(), X_OK) != 0 || SameFile(found, self)) continue;
    if (stat((folder + "/wplay").c_str(), &sibling) == 0 && SameFile(sibling, self)) continue;
    return candidate;
  }
  return std::nullopt;
}

// Run the player on the file and wait; true when it played to the end without complaint.
bool PlayThrough(const std::string& program, const SystemPlayer& player, const std::string& file) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), player.quietOptions.begin(), player.quietOptions.end());
  words.push_back(file);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

uint32_t LittleEndian(const std::string& bytes, std::size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// How long the sound lasts: its data bytes over its bytes a second, from the RIFF chunks.
std::optional<double> WavSeconds(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(64 * 1024, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return std::nullopt;
  }
  uint32_t byteRate = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = LittleEndian(bytes, at + 4, 4);
    if (id == "fmt " && at + 20 <= bytes.size()) byteRate = LittleEndian(bytes, at + 16, 4);
    if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      return static_cast<double>(size) / byteRate;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

void WaitFor(double seconds) {
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  const auto whole = static_cast<time_t>(seconds);
  until.tv_sec += whole;
  until.tv_nsec += static_cast<long>((seconds - static_cast<double>(whole)) * 1e9);
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string file = argv[argc - 1];
  if (access(file.c_str(), R_OK) != 0) return 1;  // a missing cue is simply not heard
  struct stat self;
  if (stat("/proc/self/exe", &self) != 0) self = {};
  for (const auto& player : kSystemPlayers) {
    if (auto program = FindOnPath(player.name, self)) {
      if (PlayThrough(*program, player, file)) return 0;
      break;
    }
  }
  // No player here, or it could not play (no sound device, say): keep the game's pace.
  const auto seconds = WavSeconds(file);
  if (!seconds) return 1;
  WaitFor(*seconds);
  return 0;
}
