// The Unix conventions of the real binary, with no terminal at all: --help and --version
// answer on standard output (a pipe here) and exit, any other option is left to the game.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

extern char** environ;

namespace rw::e2e {
namespace {

struct Outcome {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out, err;
  long peakKilobytes = -1;  // the most memory the game held at once, when measured
};

// Runs the game in a session of its own (no controlling terminal), standard input on
// /dev/null and both outputs on pipes, or standard output on `outPath` when given.
// `measured`: run through the peak tool, which tells the most memory the game held.
Outcome RunGame(const std::vector<std::string>& options, const char* outPath = nullptr,
                bool measured = false) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outPath) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath, O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<std::string> words = {RIGWAIN_BINARY};
  if (measured) words.insert(words.begin(), RIGWAIN_PEAK);
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned =
      posix_spawn(&child, words[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  if (spawned != 0) {
    ADD_FAILURE() << "could not start " << RIGWAIN_BINARY;
    close(out[0]);
    close(err[0]);
    return outcome;
  }
  // Both pipes are read as they fill, so a long text cannot stall the game.
  pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0 && poll(pipes, 2, 10000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || !(pipes[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(pipes[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(pipes[i].fd);
        pipes[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : pipes) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const size_t peak = outcome.err.rfind("peak-kB ");
  if (measured && peak != std::string::npos) {
    outcome.peakKilobytes = std::atol(outcome.err.c_str() + peak + 8);
    outcome.err.erase(peak);
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(Options, HelpPrintsAShortUsageInAPipeAndExits) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--help"}, {"/D50", "--help", "--version"}}) {
    const Outcome help = RunGame(options);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: rigwain", 0), 0u) << help.out;
    for (const char* topic :
         {"/D", "Esc", "Enter", "F1", "rigwain.cfg", "rigwain.txt", ".wav", "delete rigwain.cfg",
          "rigwain(6)", "--record FILE", "--replay FILE", "press Esc twice", "Ctrl-C",
          "/usr/games/rigwain", "all play alike", "no sound card", "--plain", "[sound: WORDS]"}) {
      EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
    }
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos) << "no terminal sequence in a pipe";
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(Options, VersionPrintsTheVersionTheManualPageCarries) {
  const Outcome version = RunGame({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // "rigwain", a blank, and a version of digits and points.
  const std::string prefix = "rigwain ";
  ASSERT_EQ(version.out.rfind(prefix, 0), 0u) << version.out;
  ASSERT_EQ(version.out.back(), '\n');
  const std::string number =
      version.out.substr(prefix.size(), version.out.size() - prefix.size() - 1);
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
  std::ifstream page(RIGWAIN_GAME_DIR "/rigwain.6");
  std::string header;
  while (std::getline(page, header) && header.rfind(".TH", 0) != 0) {
  }
  EXPECT_NE(header.find("\"rigwain " + number + "\""), std::string::npos) << header;
}

// A text that could not be written whole is a failure, not a success.
TEST(Options, HelpThatCannotBeWrittenFails) {
  const Outcome full = RunGame({"--help"}, "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("could not write"), std::string::npos) << full.err;
}

// Options the game does not know are left alone, so a /D line starts the game as ever; with
// no terminal that start is refused in so many words.
TEST(Options, OtherOptionsAreIgnoredAndTheGameWantsATerminal) {
  setenv("TERM", "xterm", 1);  // a dumb one would be given the plain mode, which needs none
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"/D50", "--frobnicate"}, {"-help"}, {"--helpme"}}) {
    const Outcome game = RunGame(options);
    EXPECT_EQ(game.status, 2) << options.back();
    EXPECT_EQ(game.out, "") << options.back();
    EXPECT_NE(game.err.find("needs a terminal"), std::string::npos) << game.err;
  }
}

// A replay file that cannot be played is refused in one line, before the terminal is even
// looked at (here there is none).
TEST(Options, ABadReplayIsRefusedInOneLineWithStatusTwo) {
  GameFolder folder(RIGWAIN_BINARY);
  const std::string at = folder.Path().string() + "/";
  const std::string head = "rigwain replay 1\ntail /D1\nseed 0 08:00:00\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"notes.txt", "Dear crew,\nthe truck flew.\n", "notes.txt is not a replay file"},
      {"new.rwr", "rigwain replay 7\ntail\n",
       "new.rwr is a replay of a newer format (version 7); this game plays version 1"},
      {"cut.rwr", head + "key 900 n 0123456789ab\nkey 900 n 0123456789abcdef",
       "cut.rwr line 4 is damaged"},
      {"damaged.rwr", head + "key 900 n 0123456789ab\n", "damaged.rwr line 4 is damaged"},
      {"key.rwr", head + "key 900 #0 0123456789abcdef\n",
       "key.rwr line 4 holds a key no keyboard gives: #0"},
  };
  for (const Case& c : cases) {
    folder.WriteFile(c.name, c.bytes);
    const Outcome game = RunGame({"--replay", at + c.name});
    EXPECT_EQ(game.status, 2) << c.name;
    EXPECT_EQ(game.out, "");
    EXPECT_EQ(game.err, "rigwain: " + at + c.line + "\n");
  }
  const Outcome missing = RunGame({"--replay", at + "none.rwr"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "rigwain: " + at +
                             "none.rwr cannot be read as a replay file (missing, unreadable or "
                             "not a plain file)\n");
  const Outcome folderGiven = RunGame({"--replay", at});
  EXPECT_EQ(folderGiven.status, 2);
  EXPECT_NE(folderGiven.err.find("not a plain file"), std::string::npos) << folderGiven.err;
  // A file that cannot be recorded into is found only once the game would start: here the
  // missing terminal refuses first (the terminal tests see the recording refused).
  const Outcome nowhere = RunGame({"--record", at + "no/such/folder.rwr"});
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.err.find("needs a terminal"), std::string::npos) << nowhere.err;
  for (const char* option : {"--replay", "--record"}) {
    const Outcome bare = RunGame({"/D1", option});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, std::string("rigwain: ") + option + " needs a file name\n");
  }
}

// A start refused (here: no terminal) leaves every file as it was: the replay named after
// --record is neither emptied nor made, even when it is the very replay being played.
TEST(Options, ARefusedStartLeavesTheRecordingAlone) {
  GameFolder folder(RIGWAIN_BINARY);
  const std::string at = folder.Path().string() + "/";
  const std::string report =
      "rigwain replay 1\ntail /D1\nseed 0 08:00:00\nkey 900 n 0123456789abcdef\n";
  folder.WriteFile("report.rwr", report);
  const Outcome same = RunGame({"--replay", at + "report.rwr", "--record", at + "report.rwr"});
  EXPECT_EQ(same.status, 2);
  EXPECT_NE(same.err.find("needs a terminal"), std::string::npos) << same.err;
  EXPECT_EQ(folder.ReadFile("report.rwr").value_or("(gone)"), report);
  const Outcome fresh = RunGame({"--record", at + "new.rwr"});
  EXPECT_EQ(fresh.status, 2);
  EXPECT_FALSE(std::filesystem::exists(at + "new.rwr"));
}

// A sanitized game (built as this test is) keeps shadows and a quarantine of what it frees: its
// memory says nothing of the game's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsTheGames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kMemoryIsTheGames = false;
#else
constexpr bool kMemoryIsTheGames = true;
#endif
#else
constexpr bool kMemoryIsTheGames = true;
#endif

// A replay is held in little more memory than its file: whatever lines it is made of, loading
// one peaks below twice its size and 32 MB; a file over the limit is refused before it is read
// (so it costs next to nothing); a recording cut off inside its last line is played, not
// refused. With no terminal here, the game has taken the replay when it says it needs one.
TEST(Options, AReplayCostsLittleMoreThanItsSizeAndOneOverTheLimitIsNotRead) {
  GameFolder folder(RIGWAIN_BINARY);
  const std::string at = folder.Path().string() + "/";
  const std::string head = "rigwain replay 1\ntail /D1\nseed 0 08:00:00\n";
  const auto filled = [&](const std::string& line, size_t bytes) {
    std::string text = head;
    text.reserve(bytes + line.size());
    while (text.size() + line.size() <= bytes) text += line;
    return text;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"sizes.rwr", filled("size 9 80 24\n", 60u << 20)},
      {"keys.rwr", filled("key 9 n 0123456789abcdef\n", 50u << 20)},
      {"saves.rwr", filled("save 9 a ok\n", 60u << 20)},
      {"cut.rwr", head + "key 900 n 0123456789ab"},
  };
  for (const Case& c : cases) {
    folder.WriteFile(c.name, c.bytes);
    const Outcome game = RunGame({"--replay", at + c.name}, nullptr, true);
    EXPECT_EQ(game.status, 2) << c.name;
    EXPECT_NE(game.err.find("needs a terminal"), std::string::npos) << c.name << ": " << game.err;
    const long most = static_cast<long>(2 * c.bytes.size() / 1024) + 32 * 1024;
    EXPECT_GT(game.peakKilobytes, 0) << c.name;
    if (kMemoryIsTheGames) {
      EXPECT_LE(game.peakKilobytes, most)
          << c.name << ": " << game.peakKilobytes << " kB at the most";
    }
    std::printf("%s: %zu bytes, the game's peak %ld kB\n", c.name, c.bytes.size(),
                game.peakKilobytes);
  }
  // 100 MB that take no room: a file over the limit is never read.
  const std::string huge = at + "huge.rwr";
  {
    std::ofstream file(huge);
    file << head;
  }
  std::filesystem::resize_file(huge, 100u << 20);
  const Outcome game = RunGame({"--replay", huge}, nullptr, true);
  EXPECT_EQ(game.status, 2);
  EXPECT_EQ(game.err, "rigwain: " + huge + " is too large for a replay\n");
  EXPECT_GT(game.peakKilobytes, 0);
  if (kMemoryIsTheGames) {
    EXPECT_LE(game.peakKilobytes, 32 * 1024) << "read before it was refused";
  } else {
    std::printf("a sanitized game: its peak memory is not checked\n");
  }
}

}  // namespace
}  // namespace rw::e2e
