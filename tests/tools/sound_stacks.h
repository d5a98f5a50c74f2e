#pragma once
// Real sound stacks for the stand-in players to play through, each started headless in a
// folder of its own: PulseAudio with pipe sinks, PipeWire with WirePlumber and pipe sinks (with
// or without its PulseAudio server), or ALSA's file plugin. Every program started here (the
// servers, the players) sees only that folder: its own HOME, runtime and config folders, its own
// bus, no device of the machine, so nothing is ever played to the machine's speakers. What
// reaches each sink is kept, as the raw 16-bit mono samples at the cues' rate, for the tests to
// compare with the cue files. A stack may have several sinks, each a pipe of its own, so that
// players side by side can each be sent to one and told apart.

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
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rw::testing {

enum class Stack { kAlsa, kPulseAudio, kPipeWire, kPipeWirePulse };

inline const char* StackName(Stack stack) {
  switch (stack) {
    case Stack::kAlsa:
      return "Alsa";
    case Stack::kPulseAudio:
      return "PulseAudio";
    case Stack::kPipeWire:
      return "PipeWire";
    case Stack::kPipeWirePulse:
      return "PipeWirePulse";
  }
  return "";
}

// Where a program of the machine's is, looked for in the usual folders only.
inline std::string Located(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string path = std::string(folder) + "/" + program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

inline bool OnPath(const std::string& program) { return !Located(program).empty(); }

// How a program of a stack is started: what it may find on PATH, where its output goes, what it
// reads, and which of the stack's sinks its sound goes to (none named: the servers themselves,
// which would pass the name on to every stream they make).
struct Launch {
  std::string path = "/usr/bin:/bin";
  bool ownGroup = false;
  std::string log = "/dev/null";
  std::string input = "/dev/null";
  int sink = 0;
};

// Empty when the samples of `sound` (raw 16-bit mono at 22050 Hz) reached the sink whole and in
// one piece, as heard in `heard`; else how much of it did.
inline std::string WhatWasLost(const std::string& heard, const std::string& sound) {
  // A cue may begin at the very bottom of its swell: look for it from its first sound on.
  const std::size_t from = std::min(sound.find_first_not_of('\0') & ~std::size_t{1}, sound.size());
  const std::string needle = sound.substr(from);
  if (heard.find(needle) != std::string::npos) return "";
  const std::string start = needle.substr(0, std::min<std::size_t>(needle.size(), 2000));
  const std::size_t at = heard.find(start);
  if (at == std::string::npos) {
    // Its end may still have come, its start skipped: say how much of the start went.
    const std::string end = needle.substr(needle.size() - start.size());
    const std::size_t endAt = heard.rfind(end);
    if (endAt == std::string::npos) return "none of it was heard";
    const std::size_t last = endAt + end.size();  // one past the cue's last byte in `heard`
    std::size_t same = 0;
    while (same < needle.size() && same < last &&
           heard[last - 1 - same] == needle[needle.size() - 1 - same]) {
      ++same;
    }
    return "its first " + std::to_string((needle.size() - same) * 1000 / 2 / 22050) +
           " ms were lost (" + std::to_string(needle.size() - same) + " bytes)";
  }
  std::size_t same = 0;
  while (at + same < heard.size() && same < needle.size() && heard[at + same] == needle[same]) {
    ++same;
  }
  return "its last " + std::to_string((needle.size() - same) * 1000 / 2 / 22050) +
         " ms were lost (" + std::to_string(needle.size() - same) + " bytes)";
}

class SoundStack {
 public:
  using Clock = std::chrono::steady_clock;

  // The PipeWire graph's period, in samples at the cues' rate: a desktop's 23 ms.
  static constexpr int kPipeWireQuantum = 512;

  SoundStack(Stack stack, const std::string& name, int sinks = 1)
      : stack_(stack),
        folder_(std::filesystem::path("/tmp") /
                ("rw-snd-" + std::to_string(::getpid()) + "-" + name)),
        sinks_(static_cast<std::size_t>(std::max(sinks, 1))) {
    namespace fs = std::filesystem;
    fs::remove_all(folder_);
    for (const char* sub : {"run", "run/pulse", "config/wireplumber/main.lua.d", "state", "bin"}) {
      fs::create_directories(folder_ / sub);
    }
    fs::permissions(folder_ / "run", fs::perms::owner_all);
    Write("client.conf", "autospawn = no\n");
    // ALSA reads its sink's file alone, none of the machine's: its one device writes what it is
    // given to that sink's pipe and plays nothing.
    for (int sink = 0; sink < Sinks(); ++sink) {
      Write(AlsaConfig(sink), "pcm.!default { type file slave.pcm { type null } file \"" +
                                  Fifo(sink) + "\" format \"raw\" }\n");
    }
    for (int sink = 0; sink < Sinks(); ++sink) ReadSink(sink);
  }

  ~SoundStack() {
    for (auto it = servers_.rbegin(); it != servers_.rend(); ++it) Stop(*it);
    stopReading_ = true;
    for (auto& sink : sinks_) {
      if (sink.reader.joinable()) sink.reader.join();
    }
    std::filesystem::remove_all(folder_);
  }

  Stack Kind() const { return stack_; }
  int Sinks() const { return static_cast<int>(sinks_.size()); }
  // The name the servers know a sink by, for a player to be sent to it.
  static std::string SinkName(int sink) { return "rigwain-" + std::to_string(sink); }

  SoundStack(const SoundStack&) = delete;
  SoundStack& operator=(const SoundStack&) = delete;

  // Start the servers and wait until they take a stream; nothing, or why they could not.
  std::optional<std::string> Start() {
    switch (stack_) {
      case Stack::kAlsa:
        return OnPath("aplay") ? std::nullopt : std::optional<std::string>("aplay is missing");
      case Stack::kPulseAudio:
        return StartPulseAudio();
      case Stack::kPipeWire:
        return StartPipeWire();
      case Stack::kPipeWirePulse:
        if (auto failed = StartPipeWire()) return failed;
        return StartPipeWirePulse();
    }
    return "no such stack";
  }

  // ALSA's default device goes nowhere: aplay fails at once, as it does on a machine where it
  // has no route to the sound server.
  void BreakAlsa() {
    for (int sink = 0; sink < Sinks(); ++sink) {
      Write(AlsaConfig(sink), "pcm.!default { type hw card 99 }\n");
    }
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // The environment every program of this stack runs in, PATH set to `path`, its sound sent to
  // `sink` the way a user would send it: each server's own variable names the sink.
  // A negative `sink` names none.
  std::vector<std::string> Environment(const std::string& path, int sink = 0) const {
    static const char* const kOurs[] = {"HOME=",  "PATH=",     "XDG_",
                                        "PULSE_", "PIPEWIRE_", "DBUS_SESSION_BUS_ADDRESS=",
                                        "ALSA_",  "DISPLAY=",  "WAYLAND_DISPLAY="};
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string line = *entry;
      if (std::none_of(std::begin(kOurs), std::end(kOurs),
                       [&](const char* ours) { return line.rfind(ours, 0) == 0; })) {
        env.push_back(line);
      }
    }
    env.insert(env.end(),
               {"HOME=" + folder_.string(), "PATH=" + path, "XDG_RUNTIME_DIR=" + Path("run"),
                "XDG_CONFIG_HOME=" + Path("config"), "XDG_STATE_HOME=" + Path("state"),
                "XDG_DATA_HOME=" + Path("state"), "PULSE_RUNTIME_PATH=" + Path("run/pulse"),
                "PULSE_STATE_PATH=" + Path("state"), "PULSE_CLIENTCONFIG=" + Path("client.conf"),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + Path("run/bus"),
                "ALSA_CONFIG_PATH=" + Path(AlsaConfig(std::max(sink, 0)))});
    if (sink >= 0) {
      env.insert(env.end(), {"PULSE_SINK=" + SinkName(sink), "PIPEWIRE_NODE=" + SinkName(sink)});
    }
    // Only the stacks with a PulseAudio server find it where clients look by default; elsewhere
    // paplay is pointed at a socket that is not there, never at a server of the machine.
    if (stack_ != Stack::kPulseAudio && stack_ != Stack::kPipeWirePulse) {
      env.push_back("PULSE_SERVER=unix:" + Path("run/pulse/none"));
    }
    return env;
  }

  // Run a program of this stack to its end; its exit status, or -1.
  int Run(const std::vector<std::string>& words, const std::string& path = "/usr/bin:/bin") {
    Launch how;
    how.path = path;
    return Run(words, how);
  }
  int Run(const std::vector<std::string>& words, const Launch& how) {
    return Wait(Spawn(words, how));
  }
  static int Wait(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t Spawn(const std::vector<std::string>& words, const std::string& path, bool ownGroup,
              const std::string& log = "/dev/null") {
    Launch how;
    how.path = path;
    how.ownGroup = ownGroup;
    how.log = log;
    return Spawn(words, how);
  }
  pid_t Spawn(const std::vector<std::string>& words, const Launch& how) {
    std::vector<std::string> env = Environment(how.path, how.sink);
    std::vector<char*> argv, envp;
    std::vector<std::string> own = words;
    for (auto& word : own) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& line : env) envp.push_back(line.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, how.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, how.log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (how.ownGroup) {
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t child = -1;
    const std::string program = Located(words.front());
    const int failed =
        posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? child : -1;
  }

  // Everything the sink has been given so far.
  std::string Captured(int sink = 0) {
    std::lock_guard<std::mutex> lock(capturedLock_);
    return At(sink).captured;
  }

  // When the sink was first given a sound (a sample that is not silence) after `since`, or
  // nothing within `limit` seconds.
  std::optional<Clock::time_point> FirstSoundAfter(Clock::time_point since, double limit,
                                                   int sink = 0) {
    const auto until = since + std::chrono::duration<double>(limit);
    while (Clock::now() < until) {
      {
        std::lock_guard<std::mutex> lock(capturedLock_);
        const auto& heard = At(sink).firstSound;
        if (heard && *heard >= since) return heard;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
  }

  // Forget the sound heard so far, so FirstSoundAfter waits for the next one.
  void ListenAfresh(int sink = 0) {
    std::lock_guard<std::mutex> lock(capturedLock_);
    At(sink).firstSound.reset();
  }

 private:
  struct Sink {
    std::thread reader;
    std::string captured;
    std::optional<Clock::time_point> firstSound;
  };

  Sink& At(int sink) { return sinks_.at(static_cast<std::size_t>(sink)); }
  std::string Fifo(int sink) const { return Path("sink-" + std::to_string(sink) + ".fifo"); }
  static std::string AlsaConfig(int sink) { return "asound-" + std::to_string(sink) + ".conf"; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name) << text;
  }

  std::optional<std::string> Missing(std::initializer_list<const char*> programs) const {
    for (const char* program : programs) {
      if (!OnPath(program)) return std::string(program) + " is missing";
    }
    return std::nullopt;
  }

  bool Answers(const std::string& socketPath) const {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answered;
  }

  // Wait up to five seconds for `ready`.
  static bool Within5Seconds(const std::function<bool()>& ready) {
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::optional<std::string> StartServer(const std::vector<std::string>& words,
                                         const std::string& log) {
    Launch how;
    how.ownGroup = true;
    how.log = Path(log);
    how.sink = -1;
    const pid_t server = Spawn(words, how);
    if (server < 0) return "could not start " + words.front();
    servers_.push_back(server);
    return std::nullopt;
  }

  void ReadSink(int sink) {
    ::mkfifo(Fifo(sink).c_str(), 0600);
    const int fd = open(Fifo(sink).c_str(), O_RDONLY | O_NONBLOCK);
    At(sink).reader = std::thread([this, fd, sink] {
      char buffer[4096];
      pollfd readable = {fd, POLLIN, 0};
      while (!stopReading_) {
        if (poll(&readable, 1, 50) <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(capturedLock_);
        Sink& into = At(sink);
        if (!into.firstSound && std::any_of(buffer, buffer + got, [](char c) { return c != 0; })) {
          into.firstSound = now;
        }
        into.captured.append(buffer, static_cast<std::size_t>(got));
      }
      close(fd);
    });
  }

  std::optional<std::string> StartPulseAudio() {
    if (auto missing = Missing({"pulseaudio", "pactl", "paplay"})) return missing;
    // The sinks keep to the clock, as a sound card does, so a player's drain is really waited.
    std::string script =
        "load-module module-native-protocol-unix socket=" + Path("run/pulse/native") +
        " auth-anonymous=1\n";
    for (int sink = 0; sink < Sinks(); ++sink) {
      script += "load-module module-pipe-sink file=" + Fifo(sink) + " sink_name=" + SinkName(sink) +
                " format=s16le rate=22050 channels=1 use_system_clock_for_timing=yes\n";
    }
    Write("default.pa", script + "set-default-sink " + SinkName(0) + "\n");
    if (auto failed = StartServer(
            {"pulseaudio", "-n", "-F", Path("default.pa"), "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--system=no", "--disallow-exit", "--log-target=stderr"},
            "pulseaudio.log")) {
      return failed;
    }
    if (!Within5Seconds([&] { return Run({"pactl", "info"}) == 0; })) {
      return "pulseaudio did not start (see its log in " + Path("pulseaudio.log") + ")";
    }
    return std::nullopt;
  }

  std::optional<std::string> StartPipeWire() {
    if (auto missing = Missing({"pipewire", "wireplumber", "pw-play", "pw-dump", "dbus-daemon"})) {
      return missing;
    }
    WritePipeWireConfig();
    if (auto failed =
            StartServer({"dbus-daemon", "--session", "--address=unix:path=" + Path("run/bus"),
                         "--nofork", "--nopidfile", "--nosyslog"},
                        "dbus.log")) {
      return failed;
    }
    if (!Within5Seconds([&] { return Answers(Path("run/bus")); })) return "no session bus";
    if (auto failed = StartServer({"pipewire", "-c", Path("pipewire.conf")}, "pipewire.log")) {
      return failed;
    }
    if (!Within5Seconds([&] { return Answers(Path("run/pipewire-0")); })) {
      return "pipewire did not start (see " + Path("pipewire.log") + ")";
    }
    if (auto failed =
            StartServer({"wireplumber", "-c", Path("wireplumber.conf")}, "wireplumber.log")) {
      return failed;
    }
    // Ready once WirePlumber has chosen the sink that streams go to.
    const bool ready = Within5Seconds([&] {
      const std::string dump = Path("dump.json");
      std::filesystem::remove(dump);
      const pid_t child = Spawn({"pw-dump", "-N"}, "/usr/bin:/bin", false, dump);
      int status = 0;
      waitpid(child, &status, 0);
      std::ifstream in(dump);
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      return text.find("default.audio.sink") != std::string::npos;
    });
    if (!ready) return "wireplumber did not start (see " + Path("wireplumber.log") + ")";
    return std::nullopt;
  }

  std::string PipeWireSinks() const {
    std::string sinks;
    for (int sink = 0; sink < Sinks(); ++sink) {
      sinks += R"(  { name = libpipewire-module-pipe-tunnel
    args = {
      tunnel.mode = sink
      pipe.filename = ")" +
               Fifo(sink) + R"("
      audio.format = S16LE
      audio.rate = 22050
      audio.channels = 1
      audio.position = [ MONO ]
      stream.props = {
        node.name = )" +
               SinkName(sink) + R"(
        node.group = )" +
               SinkName(sink) + R"(
        media.class = Audio/Sink
      }
    }
  }
)";
    }
    return sinks;
  }

  // A clock for each sink, as each sound card has its own, so that a player late for its period
  // breaks into its own sink's sound only: a graph of many streams driven by one clock would
  // lose a period of every stream whenever any one of them was late.
  std::string PipeWireDrivers() const {
    std::string drivers;
    for (int sink = 0; sink < Sinks(); ++sink) {
      drivers += R"(  { factory = spa-node-factory
    args = {
      factory.name = support.node.driver
      node.name = Dummy-Driver-)" +
                 std::to_string(sink) + R"(
      node.group = )" +
                 SinkName(sink) + R"(
      priority.driver = )" +
                 std::to_string(20000 - sink) + R"(
    }
  }
)";
    }
    return drivers;
  }

  // PipeWire's PulseAudio server, as desktops run it beside PipeWire, its socket where
  // PulseAudio's own would be.
  std::optional<std::string> StartPipeWirePulse() {
    if (auto missing = Missing({"pipewire-pulse", "pactl", "paplay"})) return missing;
    Write("pipewire-pulse.conf", R"(
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-protocol-pulse
    args = { server.address = [ "unix:)" +
                                     Path("run/pulse/native") + R"(" ] }
  }
]
)");
    if (auto failed = StartServer({"pipewire-pulse", "-c", Path("pipewire-pulse.conf")},
                                  "pipewire-pulse.log")) {
      return failed;
    }
    if (!Within5Seconds([&] { return Run({"pactl", "info"}) == 0; })) {
      return "pipewire-pulse did not start (see its log in " + Path("pipewire-pulse.log") + ")";
    }
    return std::nullopt;
  }

  // A graph at the cues' own rate and a desktop's period (23 ms), its sinks pipes, and no
  // devices, portals or real-time modules; WirePlumber with no device monitors and no Bluetooth.
  void WritePipeWireConfig() const {
    Write("pipewire.conf", R"(
context.properties = {
  core.daemon = true
  core.name = pipewire-0
  default.clock.rate = 22050
  default.clock.allowed-rates = [ 22050 ]
  default.clock.quantum = )" + std::to_string(kPipeWireQuantum) +
                               R"(
  default.clock.max-quantum = )" +
                               std::to_string(kPipeWireQuantum) + R"(
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-spa-node-factory }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-access }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-link-factory }
  { name = libpipewire-module-session-manager }
)" + PipeWireSinks() + R"(
]
context.objects = [
)" + PipeWireDrivers() + R"(
]
)");
    Write("wireplumber.conf", R"(
context.properties = { log.level = 2 wireplumber.script-engine = lua-scripting }
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-session-manager }
]
wireplumber.components = [
  { name = libwireplumber-module-lua-scripting, type = module }
  { name = main.lua, type = config/lua }
  { name = policy.lua, type = config/lua }
]
)");
    Write("config/wireplumber/main.lua.d/80-no-devices.lua",
          "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
          "libcamera_monitor.enabled = false\n");
  }

  // Asked politely, then for certain: a server left behind would outlive the test.
  static void Stop(pid_t server) {
    kill(-server, SIGTERM);
    for (int tries = 0; tries < 100; ++tries) {
      if (waitpid(server, nullptr, WNOHANG) == server) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-server, SIGKILL);
    waitpid(server, nullptr, 0);
  }

  Stack stack_;
  std::filesystem::path folder_;
  std::vector<pid_t> servers_;
  std::vector<Sink> sinks_;
  std::atomic<bool> stopReading_{false};
  std::mutex capturedLock_;
};

}  // namespace rw::testing
