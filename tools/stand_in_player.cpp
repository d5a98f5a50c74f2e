// The stand-in sound player, installed as "wplay", "plany" and "playwav": the players the game
// offers are not found on a Unix machine, so these take their place. The WAV file is the last
// word of the command line; options before it ("-b332255 -v30 -k") mean nothing here.
//
// The cue goes to the player of the sound server that is running (PulseAudio's, which PipeWire
// also serves, then PipeWire's), else to the first player the machine has; a player that fails
// at once makes way for the next. With none that can play, the stand-in waits for as long as the
// sound lasts, so the game keeps its pace either way. The game waits for the player to end, as
// for any player: cues never overlap, so a server slow to start delays the game by its own
// start-up, and a player that hangs is ended a few seconds past the sound's length.

#include <fcntl.h>
#include <poll.h>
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
// pw-play ends once the server has taken its last buffer, and the server drops what is left of
// a buffer shorter than its period: up to one period of a cue's end would never be heard. So the
// cue goes to pw-play with one period of silence after it, and pw-play asks for a period no
// longer than a desktop's own (1024 samples at 48 kHz, rounded down from this), so that the
// silence, and the wait for it, is short. No shorter: on a busy machine a player late for a
// period that short breaks into the sound, this cue's and every other program's.
constexpr double kPipeWireLatency = 0.025;
// What the server's resampler holds back when the cue's rate is not the graph's, in the cue's
// samples; unless the graph can run at the cue's rate alone, it is allowed for.
constexpr double kResamplerFrames = 64;
// The largest period PipeWire runs at (8192 samples at 48 kHz) with room to spare: no silence
// after a cue is ever longer, and a player is waited for that much past the sound.
constexpr double kLongestPad = 0.25;
// The server's settings are read from pw-metadata, which never takes this long.
constexpr int kSettingsMilliseconds = 1000;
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
// reach a speaker on a machine with no server at all. Where PipeWire runs its PulseAudio server
// too, as desktops do, paplay goes first: it waits for the server itself to play the cue out,
// where pw-play needs silence after it, and so it is the quicker of the two to deliver a cue
// whole.
std::vector<const SystemPlayer*> PlayersToTry() {
  std::vector<const SystemPlayer*> players;
  if (PulseAudioRuns()) players.push_back(&kPulseAudio);
  if (PipeWireRuns()) players.push_back(&kPipeWire);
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

// The clock of PipeWire's graph, as its settings give it: the period the graph runs at while a
// stream plays is the shortest any stream asks for, kept within the server's limits, unless the
// server forces one. Unread, it is taken to be the longest a server runs at by default.
struct GraphClock {
  bool read = false;
  double rate = 48000;
  double minQuantum = 32, maxQuantum = 2048, forceQuantum = 0;
  std::string allowedRates;

  bool Allows(double cueRate) const {
    return allowedRates.find(' ' + std::to_string(static_cast<long>(cueRate)) + ' ') !=
           std::string::npos;
  }

  // The silence a cue needs after it, in its own samples, pw-play having asked for `asked`.
  double PadInCue(double asked, double cueRate) const {
    const bool onlyCueRate =
        read &&
        (allowedRates.empty() ||
         allowedRates == ' ' + std::to_string(static_cast<long>(cueRate)) + ' ') &&
        rate == cueRate;
    return PeriodInCue(asked, cueRate) + (onlyCueRate ? 0 : kResamplerFrames);
  }

  // The period while the cue plays, in the cue's own samples, pw-play having asked for `asked`.
  double PeriodInCue(double asked, double cueRate) const {
    // An idle graph takes up a stream's rate when it is allowed to.
    const double graphRate = Allows(cueRate) ? cueRate : rate;
    double period = maxQuantum;
    if (read) {
      period = forceQuantum > 0 ? forceQuantum
                                : std::clamp(std::ceil(asked * graphRate / cueRate), minQuantum,
                                             std::max(minQuantum, maxQuantum));
    }
    return std::ceil(period * cueRate / graphRate);
  }
};

// `program` started with `words` (the first its own name) and the file actions, which are
// used up; posix_spawn's error, or 0.
int Spawn(pid_t& child, const std::string& program, std::vector<std::string>& words,
          posix_spawn_file_actions_t& actions) {
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed;
}

// What a program prints, or nothing when it cannot be run or takes longer than `milliseconds`.
std::optional<std::string> OutputOf(const std::string& program, std::vector<std::string> words,
                                    int milliseconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child;
  const int failed = Spawn(child, program, words, actions);
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    return std::nullopt;
  }
  std::string output;
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  bool ended = false;
  while (!ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    pollfd readable = {pipeEnds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ended = true;
    if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

// The graph's clock from the server's "settings" metadata, whose lines read
//   update: id:0 key:'clock.quantum' value:'1024' type:''
GraphClock ReadGraphClock(const struct stat& self);

// pw-play's name for the cue's samples, when it has one.
std::optional<std::string> PipeWireFormat(const Cue& cue) {
  if (cue.formatTag == 1 && cue.bitsPerSample == 8) return "u8";
  if (cue.formatTag == 1 && cue.bitsPerSample == 16) return "s16";
  if (cue.formatTag == 1 && cue.bitsPerSample == 32) return "s32";
  if (cue.formatTag == 3 && cue.bitsPerSample == 32) return "f32";
  return std::nullopt;
}

// The cue's samples with `padFrames` of silence after them, for pw-play to read as raw sound, in
// a file that no other program can see: it is removed as soon as it is made, and handed over
// open.
int PaddedSamples(const Cue& cue, std::size_t padFrames) {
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
  const auto pad = padFrames * frame;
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
  const auto ceiling = static_cast<unsigned>(std::ceil(seconds + kLongestPad)) + 5;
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
bool PlayThrough(const std::string& program, const SystemPlayer& player, const Cue& cue,
                 const struct stat& self) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), player.quietOptions.begin(), player.quietOptions.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int padded = -1;
  const double latency = std::round(kPipeWireLatency * cue.sampleRate);
  if (&player == &kPipeWire && cue.HasSound() && PipeWireFormat(cue)) {
    const double pad = ReadGraphClock(self).PadInCue(latency, cue.sampleRate);
    padded = PaddedSamples(
        cue, static_cast<std::size_t>(std::min(pad, std::ceil(kLongestPad * cue.sampleRate))));
  }
  if (padded >= 0) {
    posix_spawn_file_actions_adddup2(&actions, padded, STDIN_FILENO);
    words.insert(words.end(),
                 {"--rate=" + std::to_string(cue.sampleRate),
                  "--channels=" + std::to_string(cue.channels), "--format=" + *PipeWireFormat(cue),
                  "--latency=" + std::to_string(static_cast<long>(latency)), "-"});
  } else {
    words.push_back(cue.path);
  }
  pid_t child;
  const int failed = Spawn(child, program, words, actions);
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
    if (PlayThrough(*program, *player, cue, self)) return 0;
    if (SecondsSince(tried) >= kAtOnceSeconds) break;  // it played some of it: no second go
  }
  // No player here, or none could play (no sound device, say): keep the game's pace.
  if (!cue.HasSound()) return 1;
  SleepFor(cue.Seconds() - SecondsSince(start));
  return 0;
}

GraphClock ReadGraphClock(const struct stat& self) {
  GraphClock clock;
  const auto program = FindOnPath("pw-metadata", self);
  if (!program) return clock;
  const auto output = OutputOf(*program, {*program, "-n", "settings", "0"}, kSettingsMilliseconds);
  if (!output) return clock;
  auto value = [&](const std::string& key) -> std::optional<std::string> {
    const std::string mark = "key:'" + key + "' value:'";
    const std::size_t at = output->find(mark);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + mark.size();
    const std::size_t to = output->find('\'', from);
    if (to == std::string::npos) return std::nullopt;
    return output->substr(from, to - from);
  };
  auto number = [&](const std::string& key, double& into) {
    const auto text = value(key);
    if (!text) return false;
    char* end = nullptr;
    const double read = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || !(read >= 0) || read > 1e6) return false;
    into = read;
    return true;
  };
  GraphClock found;
  found.read = number("clock.rate", found.rate) && found.rate > 0 &&
               number("clock.min-quantum", found.minQuantum) &&
               number("clock.max-quantum", found.maxQuantum);
  if (!found.read) return clock;
  number("clock.force-quantum", found.forceQuantum);
  double forcedRate = 0;
  if (number("clock.force-rate", forcedRate) && forcedRate > 0) found.rate = forcedRate;
  // "[ 44100, 48000 ]" is kept as " 44100 48000 ".
  if (const auto rates = value("clock.allowed-rates"); rates && forcedRate == 0) {
    std::string word;
    for (const char c : *rates + ' ') {
      if (c >= '0' && c <= '9') {
        word += c;
      } else if (!word.empty()) {
        found.allowedRates += (found.allowedRates.empty() ? " " : "") + word + ' ';
        word.clear();
      }
    }
  }
  return found;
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
