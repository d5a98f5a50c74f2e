// The stand-in sound player, installed as "wplay", "plany" and "playwav": the players the game
// offers are not found on a Unix machine, so these take their place. The WAV file is the last
// word of the command line; options before it ("-b332255 -v30 -k") mean nothing here.
//
// The cue goes to the player of the sound server that is running (PipeWire's, then
// PulseAudio's), else to the first player the machine has; a player that fails at once makes
// way for the next. With none that can play, the stand-in waits for as long as the sound lasts,
// so the game keeps its pace either way. The game waits for the player to end, as for any
// player: cues never overlap, so a server slow to start delays the game by its own start-up,
// and a player that hangs is ended a few seconds past the sound's length.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A player that fails sooner than this has not played anything yet: the next one is tried.
constexpr double kAtOnceSeconds = 0.2;
// No cue of the game is longer than a few seconds; no wait is ever longer than this.
constexpr double kLongestWait = 60;
// Silence after the sound for pw-play, which stops before the server has played its last
// buffer out; at its default latency a tenth of a second is in flight.
constexpr double kPadSeconds = 0.25;
// The part of the file read for its header.
constexpr std::size_t kHeaderBytes = 64 * 1024;

struct SystemPlayer {
  const char* name;
  std::vector<std::string> quietOptions;  // no chatter, and exit when the sound ends
};

const SystemPlayer kPipeWire = {"pw-play", {}};
const SystemPlayer kPulseAudio = {"paplay", {}};
const SystemPlayer kAlsa = {"aplay", {"-q"}};
const SystemPlayer kMacOs = {"afplay", {}};
const SystemPlayer kFfmpeg = {"ffplay", {"-nodisp", "-autoexit", "-loglevel", "quiet"}};

// The cue file, opened once and checked to be a plain file, and what its header says.
struct Cue {
  std::string path;
  int fd = -1;
  std::string header;  // the first bytes of the file
  off_t fileSize = 0;
  std::size_t dataAt = 0;     // where the sound starts, when a "data" chunk was found
  std::size_t dataBytes = 0;  // the sound really present: no more than the file holds
  uint32_t byteRate = 0;
  uint32_t sampleRate = 0;
  uint16_t formatTag = 0;  // 1 for whole numbers, 3 for floating point
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;

  bool HasSound() const { return dataAt != 0 && byteRate != 0; }
  double Seconds() const {
    return std::min(kLongestWait, static_cast<double>(dataBytes) / byteRate);
  }
};

uint32_t LittleEndian(const std::string& bytes, std::size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

std::size_t ReadUpTo(int fd, char* into, std::size_t limit) {
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = read(fd, into + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// The RIFF chunks: the format's byte rate, and the sound as far as the file really goes. A
// header may claim gigabytes; only the bytes on disk are ever waited for.
void ReadChunks(Cue& cue) {
  const std::string& bytes = cue.header;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return;
  }
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = LittleEndian(bytes, at + 4, 4);
    if (id == "fmt " && size >= 16 && at + 24 <= bytes.size()) {
      cue.formatTag = static_cast<uint16_t>(LittleEndian(bytes, at + 8, 2));
      cue.channels = static_cast<uint16_t>(LittleEndian(bytes, at + 10, 2));
      cue.sampleRate = LittleEndian(bytes, at + 12, 4);
      cue.byteRate = LittleEndian(bytes, at + 16, 4);
      cue.bitsPerSample = static_cast<uint16_t>(LittleEndian(bytes, at + 22, 2));
    }
    if (id == "data") {
      cue.dataAt = at + 8;
      const auto onDisk = static_cast<std::size_t>(cue.fileSize) -
                          std::min(static_cast<std::size_t>(cue.fileSize), cue.dataAt);
      cue.dataBytes = std::min<std::size_t>(size, onDisk);
      return;
    }
    at += 8 + static_cast<std::size_t>(size) + (size & 1);
  }
}

// Only a plain file is played: a FIFO or a device named like a cue would hold the stand-in
// (and the game) forever, so the file is opened without waiting and looked at before reading.
std::optional<Cue> OpenCue(const std::string& path) {
  Cue cue;
  cue.path = path;
  cue.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (cue.fd < 0) return std::nullopt;
  struct stat info;
  if (fstat(cue.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(cue.fd);
    return std::nullopt;
  }
  cue.fileSize = info.st_size;
  cue.header.resize(kHeaderBytes);
  cue.header.resize(ReadUpTo(cue.fd, cue.header.data(), kHeaderBytes));
  ReadChunks(cue);
  return cue;
}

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

// This program's own file, so that a search of PATH never finds the stand-in itself: where
// there is no /proc, the file the shell found for the name we were run by.
struct stat OwnFile(const char* argv0) {
  struct stat self = {};
#if defined(__linux__) && !RIGWAIN_POSIX_ONLY
  if (stat("/proc/self/exe", &self) == 0) return self;
  self = {};
#endif
  if (std::strchr(argv0, '/') == nullptr) {
    if (const auto found = FindOnPath(argv0, self)) stat(found->c_str(), &self);
    return self;
  }
  if (stat(argv0, &self) != 0) return {};
  return self;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A server is running when its socket takes a connection: a socket left behind by one that has
// gone does not.
bool Answers(const std::string& socketPath) {
  sockaddr_un address = {};
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

// Where PipeWire's clients connect, as they find it themselves.
bool PipeWireRuns() {
  std::string remote = Environment("PIPEWIRE_REMOTE");
  if (remote.empty()) remote = "pipewire-0";
  if (remote.front() == '/') return Answers(remote);
  std::string folder = Environment("PIPEWIRE_RUNTIME_DIR");
  if (folder.empty()) folder = Environment("XDG_RUNTIME_DIR");
  return !folder.empty() && Answers(folder + "/" + remote);
}

// PulseAudio's clients take PULSE_SERVER first; a server named there over the network is
// taken to be running, since only it can say.
bool PulseAudioRuns() {
  const std::string server = Environment("PULSE_SERVER");
  if (!server.empty()) {
    const std::string first = server.substr(0, server.find(' '));
    if (first.rfind("unix:", 0) == 0) return Answers(first.substr(5));
    return first.front() == '/' ? Answers(first) : true;
  }
  std::string folder = Environment("PULSE_RUNTIME_PATH");
  if (folder.empty() && !Environment("XDG_RUNTIME_DIR").empty()) {
    folder = Environment("XDG_RUNTIME_DIR") + "/pulse";
  }
  return !folder.empty() && Answers(folder + "/native");
}

// The running server's own player first, then the rest in the order of how likely each is to
// reach a speaker on a machine with no server at all.
std::vector<const SystemPlayer*> PlayersToTry() {
  std::vector<const SystemPlayer*> players;
  if (PipeWireRuns()) players.push_back(&kPipeWire);
  if (PulseAudioRuns()) players.push_back(&kPulseAudio);
#ifdef __APPLE__
  players.push_back(&kMacOs);
#endif
  for (const auto* player : {&kAlsa, &kPulseAudio, &kPipeWire, &kMacOs, &kFfmpeg}) {
    if (std::find(players.begin(), players.end(), player) == players.end()) {
      players.push_back(player);
    }
  }
  return players;
}

// pw-play's name for the cue's samples, when it has one.
std::optional<std::string> PipeWireFormat(const Cue& cue) {
  if (cue.formatTag == 1 && cue.bitsPerSample == 8) return "u8";
  if (cue.formatTag == 1 && cue.bitsPerSample == 16) return "s16";
  if (cue.formatTag == 1 && cue.bitsPerSample == 32) return "s32";
  if (cue.formatTag == 3 && cue.bitsPerSample == 32) return "f32";
  return std::nullopt;
}

// The cue's samples with silence after them, for pw-play to read as raw sound, in a file that
// no other program can see: it is removed as soon as it is made, and handed over open.
int PaddedSamples(const Cue& cue) {
  if (!cue.HasSound() || !PipeWireFormat(cue) || cue.channels == 0) return -1;
  std::string folder = Environment("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  std::string name = folder + "/rigwain-cue-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return -1;
  unlink(name.c_str());
  fcntl(fd, F_SETFD, FD_CLOEXEC);  // the player gets it as its standard input, and only so
  const std::size_t frame = std::size_t{cue.channels} * (cue.bitsPerSample / 8);
  std::string sound(cue.dataBytes - cue.dataBytes % frame, '\0');
  const bool whole = pread(cue.fd, sound.data(), sound.size(), static_cast<off_t>(cue.dataAt)) ==
                     static_cast<ssize_t>(sound.size());
  // Eight-bit samples are unsigned: their silence is the middle value.
  const auto pad = static_cast<std::size_t>(kPadSeconds * cue.sampleRate) * frame;
  sound.append(pad, cue.bitsPerSample == 8 ? '\x80' : '\0');
  if (!whole || write(fd, sound.data(), sound.size()) != static_cast<ssize_t>(sound.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void SleepFor(double seconds) {
  if (seconds <= 0) return;
  timespec left;
  left.tv_sec = static_cast<time_t>(seconds);
  left.tv_nsec = static_cast<long>((seconds - static_cast<double>(left.tv_sec)) * 1e9);
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void OnAlarm(int) {}

// Set when the stand-in is continued after a stop (Ctrl-Z and fg in the game): the player was
// stopped with it, so the time it was stopped is not counted against it.
volatile sig_atomic_t continued = 0;
void OnContinue(int) { continued = 1; }

// Wait for the player, for no longer than the sound could need; one that overstays is asked to
// stop, then made to.
int WaitForPlayer(pid_t child, double seconds) {
  struct sigaction wake = {};
  wake.sa_handler = OnAlarm;
  sigaction(SIGALRM, &wake, nullptr);
  wake.sa_handler = OnContinue;
  sigaction(SIGCONT, &wake, nullptr);
  const auto ceiling = static_cast<unsigned>(std::ceil(seconds + kPadSeconds)) + 5;
  alarm(ceiling);
  int status = 0;
  bool asked = false;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
    if (continued) {
      continued = 0;
      if (!asked) alarm(ceiling);
      continue;
    }
    kill(child, asked ? SIGKILL : SIGTERM);
    asked = true;
    alarm(1);
  }
  alarm(0);
  return status;
}

// Run the player on the cue and wait; true when it played to the end without complaint.
bool PlayThrough(const std::string& program, const SystemPlayer& player, const Cue& cue) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), player.quietOptions.begin(), player.quietOptions.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int padded = &player == &kPipeWire ? PaddedSamples(cue) : -1;
  if (padded >= 0) {
    posix_spawn_file_actions_adddup2(&actions, padded, STDIN_FILENO);
    words.insert(words.end(), {"--rate=" + std::to_string(cue.sampleRate),
                               "--channels=" + std::to_string(cue.channels),
                               "--format=" + *PipeWireFormat(cue), "-"});
  } else {
    words.push_back(cue.path);
  }
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (padded >= 0) close(padded);
  if (failed != 0) return false;
  const int status = WaitForPlayer(child, cue.HasSound() ? cue.Seconds() : kLongestWait);
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Play the cue through the first player that can, or keep its time in silence.
int PlayCue(const Cue& cue, const struct stat& self, Clock::time_point start) {
  for (const auto* player : PlayersToTry()) {
    const auto program = FindOnPath(player->name, self);
    if (!program) continue;
    const auto tried = Clock::now();
    if (PlayThrough(*program, *player, cue)) return 0;
    if (SecondsSince(tried) >= kAtOnceSeconds) break;  // it played some of it: no second go
  }
  // No player here, or none could play (no sound device, say): keep the game's pace.
  if (!cue.HasSound()) return 1;
  SleepFor(cue.Seconds() - SecondsSince(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  if (argc < 2) return 2;
  const auto cue = OpenCue(argv[argc - 1]);
  if (!cue) return 1;  // a missing cue is simply not heard
  // The game waits for the player itself: a cue that ended early for the game would play on under
  // the next one, and the game's cues never overlap.
  return PlayCue(*cue, OwnFile(argv[0]), start);
}
