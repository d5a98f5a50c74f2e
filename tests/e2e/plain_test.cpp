// The plain mode of the real binary: a whole trip played through pipes by a bot that reads
// nothing but the lines the game writes, and the same mode in a real terminal (TERM=dumb, and
// --plain), where keys are taken singly and typed digits do not bring their question back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/replay_run.h"
#include "e2e/tmux_session.h"

extern char** environ;

namespace rw::e2e {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The bot's whole knowledge of the game: a few words of each question and its answer. It keeps
// no screen: it reads each line as it comes, answers the questions, and reads the fuel gauge.
class LineBot {
 public:
  // The answer to one line, or none when the line asks nothing.
  std::optional<std::string> Answer(const std::string& line) {
    const auto has = [&](const char* words) { return line.find(words) != std::string::npos; };
    if (has(" Approximate fuel:")) fuel_ = std::atoi(line.c_str() + line.find(':') + 1);
    if (has("Would you like to read the instructions")) return Asked("instructions", "n\n");
    if (has("Which type of cargo do you want")) return Asked("cargo", "3\n");
    if (has("How many pounds will you carry")) return Asked("pounds", "38000\n");
    if (has("Do you want replacements") || has("Do you want to buy more"))
      return Asked("no thanks", "n\n");
    if (has("Which route do you choose")) return Asked("route", "m\n");
    if (has("How fast do you wish to go")) {
      ++sinceSleep_;
      return Asked("speed", "55\n");
    }
    if (has("Do you want to stop ( Y or N )")) {
      fuelAtStop_ = fuel_;
      return Asked("stop", fuel_ < 110 || sinceSleep_ >= 13 ? "y\n" : "n\n");
    }
    if (has("How many gallons do you want"))
      return Asked("gallons", std::to_string(std::max(0, 195 - fuelAtStop_)) + "\n");
    if (has("Do you want to buy a tire")) return Asked("tire", "y\n");
    if (has("( N or R )")) return Asked("tire kind", "n\n");
    if (has("Do you want to get some sleep"))
      return Asked("sleep", sinceSleep_ >= 13 ? "y\n" : "n\n");
    if (has("How many hours of rest")) {
      sinceSleep_ = 0;
      return Asked("rest", "8\n");
    }
    if (has("Do you want to start over")) return Asked("start over", "y\n");
    if (has("Do you want to make another trip")) {
      arrived = true;
      return Asked("another trip", "");
    }
    return std::nullopt;
  }

  bool arrived = false;
  std::map<std::string, int> asked;

 private:
  std::string Asked(const std::string& what, std::string answer) {
    ++asked[what];
    return answer;
  }

  int fuel_ = 200;
  int fuelAtStop_ = 200;
  int sinceSleep_ = 0;
};

struct PipedGame {
  pid_t pid = -1;
  int in = -1;   // the game's standard input
  int out = -1;  // its standard output
};

PipedGame StartPiped(const Game& game, const std::vector<std::string>& args) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string errors = (game.folder.Path() / "errors.txt").string();
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT, 0644);
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  const std::string binary = (game.folder.Path() / "rigwain").string();
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // A session of its own: no terminal anywhere near it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  PipedGame piped;
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(game.folder.Path());
  EXPECT_EQ(posix_spawn(&piped.pid, binary.c_str(), &actions, &attributes, argv.data(), environ),
            0);
  std::filesystem::current_path(here);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  piped.in = in[1];
  piped.out = out[0];
  return piped;
}

TEST(PlainMode, ABotThatReadsOnlyThePlainLinesDrivesAWholeTripToNewYorkThroughPipes) {
  Game game;
  UseCueLog(game);
  signal(SIGPIPE, SIG_IGN);
  PipedGame piped = StartPiped(game, {"--plain", "/D1"});
  LineBot bot;
  std::string transcript;
  std::string pending;
  std::vector<std::string> questions;  // every question line, in order
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (!bot.arrived && std::chrono::steady_clock::now() < end) {
    pollfd ready{piped.out, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) break;
    char bytes[4096];
    const ssize_t n = read(piped.out, bytes, sizeof bytes);
    if (n <= 0) break;
    transcript.append(bytes, static_cast<size_t>(n));
    pending.append(bytes, static_cast<size_t>(n));
    for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (const std::optional<std::string> answer = bot.Answer(line)) {
        questions.push_back(line);
        ASSERT_EQ(write(piped.in, answer->data(), answer->size()),
                  static_cast<ssize_t>(answer->size()));
      }
      if (bot.arrived) break;
    }
  }
  ASSERT_TRUE(bot.arrived) << "the trip never came to New York:\n"
                           << transcript.substr(transcript.size() > 3000 ? transcript.size() - 3000
                                                                         : 0);
  // The end of the input ends the game as a lost terminal does, its output written whole.
  close(piped.in);
  for (;;) {
    char bytes[4096];
    const ssize_t n = read(piped.out, bytes, sizeof bytes);
    if (n <= 0) break;
    transcript.append(bytes, static_cast<size_t>(n));
  }
  close(piped.out);
  int status = -1;
  ASSERT_EQ(waitpid(piped.pid, &status, 0), piped.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(game.folder.ReadFile("errors.txt").value_or("").find("the input has ended"),
            std::string::npos);

  EXPECT_EQ(transcript.find('\x1b'), std::string::npos) << "an escape sequence in the plain mode";
  EXPECT_NE(transcript.find("WELCOME"), std::string::npos);
  EXPECT_NE(transcript.find("NEW YORK"), std::string::npos);
  EXPECT_NE(transcript.find("Your net profit this trip was"), std::string::npos);
  EXPECT_EQ(transcript.back(), '\n') << "the last line cut off";
  // Each question once per asking: one line for every time the game asked it, which the bot
  // answered once. A question said twice would have taken two answers and thrown the trip off:
  // so each hour asks its speed once, and each trip (a first one, one after every accident)
  // asks its start-up questions once.
  const int trips = bot.asked["start over"] + 1;
  for (const char* once : {"instructions", "cargo", "pounds", "route"}) {
    EXPECT_EQ(bot.asked[once], trips) << once;
  }
  const size_t hours = Count(transcript, " Approximate fuel:");
  EXPECT_GT(hours, 40u);
  EXPECT_GE(bot.asked["speed"], static_cast<int>(hours));
  EXPECT_LE(bot.asked["speed"], static_cast<int>(hours) + bot.asked["stop"] + 1);
  for (size_t i = 1; i < questions.size(); ++i) {
    EXPECT_FALSE(questions[i] == questions[i - 1] &&
                 questions[i].find("How fast") == std::string::npos)
        << "asked twice in a row: " << questions[i];
  }
  // A caption for every cue that ran, as it started.
  const std::vector<std::string> cues = CueLog(game);
  EXPECT_GT(cues.size(), 50u);
  EXPECT_EQ(Count(transcript, "[sound: "), cues.size());
  EXPECT_NE(transcript.find("[sound: a forklift loads the trailer]"), std::string::npos);
}

// The game in a terminal that cannot place the cursor, or asked for lines: a key answers at
// once, the weight is typed digit by digit under its question, said once, and the terminal
// comes back as it was.
TEST(PlainMode, InARealTerminalKeysAreTakenSinglyAndTheTypedWeightDoesNotRepeatItsQuestion) {
  RIGWAIN_REQUIRE_TMUX();
  for (const char* how :
       {"env TERM=dumb LC_ALL=C.UTF-8 ./rigwain /D1", "env LC_ALL=C.UTF-8 ./rigwain --plain /D1"}) {
    SCOPED_TRACE(how);
    Game game;
    TmuxSession tmux(
        std::string("sh -c '") + how + " | tee transcript.txt'; echo STATUS=$?; stty -a; sleep 600",
        game.Dir());
    ASSERT_TRUE(tmux.WaitForText("Would you like to read the instructions ( Y or N )", 30))
        << tmux.Screen();
    tmux.Type("n");
    ASSERT_TRUE(tmux.WaitForText("Which type of cargo do you want", 10)) << tmux.Screen();
    tmux.Type("3");
    ASSERT_TRUE(tmux.WaitForText("How many pounds will you carry", 10)) << tmux.Screen();
    for (const char digit : std::string("38000")) {
      tmux.Type(std::string(1, digit));
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_TRUE(tmux.WaitForText("38000", 10)) << "the typed digits are not echoed\n"
                                               << tmux.Screen();
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("They are loading your truck now.", 20)) << tmux.Screen();
    // Typed during the loading's pause, Esc waits for the next question and opens the prompt.
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Press y to leave this game or n not to", 10)) << tmux.Screen();
    tmux.Type("y");
    ASSERT_TRUE(tmux.WaitForText("STATUS=0", 20)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitForText("icanon", 10)) << tmux.Screen();
    std::string modes;
    for (const std::string& row : tmux.Rows()) modes += " " + row + " ";
    modes = modes.substr(modes.find("STATUS="));
    for (const char* mode : {" icanon ", " echo ", " isig ", " opost ", " icrnl "}) {
      EXPECT_NE(modes.find(mode), std::string::npos) << mode << " not given back:\n" << modes;
    }
    const std::string transcript = game.folder.ReadFile("transcript.txt").value_or("");
    EXPECT_EQ(transcript.find('\x1b'), std::string::npos) << "an escape sequence:\n" << transcript;
    EXPECT_EQ(Count(transcript, "How many pounds will you carry"), 1u) << transcript;
    EXPECT_EQ(Count(transcript, "Would you like to read the instructions"), 1u) << transcript;
    EXPECT_EQ(Count(transcript, "Which type of cargo do you want"), 1u) << transcript;
    EXPECT_NE(transcript.find("?\n38000\n"), std::string::npos)
        << "the digits are echoed as typed, under their question:\n"
        << transcript;
    EXPECT_NE(transcript.find("Press y to leave this game or n not to"), std::string::npos);
  }
}

}  // namespace
}  // namespace rw::e2e
