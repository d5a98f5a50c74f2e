#pragma once
// Drive a program in a real terminal: a detached tmux session of a fixed size on a socket of its
// own, so tests can type keys, read the screen as the player sees it, and ask tmux about the
// cursor, while no tmux the developer runs is touched.
//
// Commands run under a plain `sh -c`, never an interactive bash: bash mends the terminal modes of
// a job that stops or dies, which would hide a game that fails to give the terminal back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rw::e2e {

// The output and exit status of a program run to its end (no shell in between).
struct RunResult {
  int status = -1;
  std::string output;
};

// Output is read for at most `seconds`: a program that leaves a child holding its output open
// (the tmux server, started by the first tmux command) cannot hang the test.
inline RunResult RunProgram(const std::vector<std::string>& argv, bool captureOutput = true,
                            double seconds = 30) {
  RunResult result;
  int out[2];
  // Only the child's standard output stays open in it (pipe and fcntl: pipe2 is not on macOS).
  if (pipe(out) != 0) return result;
  fcntl(out[0], F_SETFD, FD_CLOEXEC);
  fcntl(out[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (captureOutput) {
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclose(&files, out[0]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  close(out[1]);
  if (spawned == 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buffer[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd ready{out[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) break;
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        result.output.append(buffer, static_cast<size_t>(n));
      } else if (!(n < 0 && errno == EINTR)) {
        break;
      }
    }
    while (waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
    }
  }
  close(out[0]);
  return result;
}

inline bool TmuxInstalled() { return RunProgram({"tmux", "-V"}).status == 0; }

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Put at the top of a test: without tmux the test is skipped loudly, except in CI, where the
// terminal tests are required and a missing tmux fails.
#define RIGWAIN_REQUIRE_TMUX()                                                                  \
  do {                                                                                          \
    if (!::rw::e2e::TmuxInstalled()) {                                                          \
      if (::rw::e2e::InCi()) FAIL() << "tmux is missing, and CI requires the terminal tests";   \
      GTEST_SKIP() << "\n*** tmux is not installed: the real-terminal tests are SKIPPED ***\n"; \
    }                                                                                           \
  } while (0)

// Single-quote a text for sh.
inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class TmuxSession {
 public:
  // Start `command` (a line for `sh -c`) in a detached session of cols x rows, in `folder`.
  TmuxSession(const std::string& command, const std::string& folder = ".", int cols = 80,
              int rows = 25)
      : socket_(UniqueSocketName()) {
    // No user configuration, and the pane stays readable after its program ends.
    // The server this starts keeps the output it was given open: give it none.
    Tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols), "-y",
          std::to_string(rows), "-s", "main", "-c", folder, "sh -c " + ShellQuote(command)},
         false);
    Tmux({"set-option", "-t", "main", "remain-on-exit", "on"});
  }
  ~TmuxSession() { Tmux({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names, one argument each: "Escape", "F1", "C-c", "Enter", "y".
  void SendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "main"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // Text typed literally, character by character.
  void Type(const std::string& text) { Tmux({"send-keys", "-t", "main", "-l", text}); }

  // The screen as the player sees it: one string per row, trailing blanks dropped.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream lines(Tmux({"capture-pane", "-p", "-t", "main"}).output);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }
  // Row 1 is the top row; an empty string past the last row.
  std::string Row(int row) {
    std::vector<std::string> rows = Rows();
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
  }
  std::string Screen() {
    std::string all;
    int number = 1;
    for (const std::string& row : Rows()) {
      all += (number < 10 ? " " : "") + std::to_string(number) + "|" + row + "\n";
      ++number;
    }
    return all;
  }

  // Poll the screen until `text` shows (anywhere, or at a row and 1-based column).
  bool WaitForText(const std::string& text, double seconds = 10) {
    return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, seconds);
  }
  bool WaitForTextAt(int row, int col, const std::string& text, double seconds = 10) {
    return WaitUntil([&] { return TextAt(row, col, text.size()) == text; }, seconds);
  }
  // The `length` bytes of a row from a 1-based column (columns count characters, not bytes).
  std::string TextAt(int row, int col, size_t length) {
    const std::string line = Row(row);
    size_t at = 0;
    for (int c = 1; c < col && at < line.size(); ++c) at = NextCharacter(line, at);
    return at < line.size() ? line.substr(at, length) : std::string();
  }

  template <typename Condition>
  static bool WaitUntil(Condition condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

  // tmux's format variables: "#{cursor_flag}", "#{pane_pid}", "#{pane_tty}", "#{pane_dead}".
  std::string Display(const std::string& format) {
    std::string out = Tmux({"display-message", "-p", "-t", "main", format}).output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  bool CursorVisible() { return Display("#{cursor_flag}") == "1"; }

  void Resize(int cols, int rows) {
    Tmux({"resize-window", "-t", "main", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }

  RunResult Tmux(std::vector<std::string> args, bool captureOutput = true) {
    args.insert(args.begin(), {"tmux", "-u", "-L", socket_});
    return RunProgram(args, captureOutput);
  }

 private:
  static std::string UniqueSocketName() {
    static std::atomic<int> counter{0};
    return "rigwain-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  }
  static size_t NextCharacter(const std::string& text, size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) ++at;
    return at;
  }

  std::string socket_;
};

// A folder to play in: the game binary copied in, and whatever files a test puts there.
class GameFolder {
 public:
  explicit GameFolder(const std::string& binary) {
    namespace fs = std::filesystem;
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("rigwain-play-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::copy_file(binary, path_ / fs::path(binary).filename());
  }
  ~GameFolder() { std::filesystem::remove_all(path_); }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void WriteFile(const std::string& name, const std::string& contents) const {
    std::ofstream(path_ / name, std::ios::binary) << contents;
  }
  std::optional<std::string> ReadFile(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path path_;
};

// A folder with the game and a rigwain.cfg, so no player dialog comes between the title and its
// question, and the player plays nothing: the game runs at the pace of its pauses.
struct Game {
  GameFolder folder{RIGWAIN_BINARY};
  Game() { folder.WriteFile("rigwain.cfg", "true\r\n"); }
  std::string Dir() const { return folder.Path().string(); }
};

}  // namespace rw::e2e
