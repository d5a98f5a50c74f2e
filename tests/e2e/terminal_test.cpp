// The real game in a real terminal: what the player sees, the keys as a terminal sends them, and
// the terminal given back on every way out.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"

namespace rw::e2e {
namespace {

const char kQuestion[] = " Would you like to read the instructions ( Y or N )";
const char kQuitPrompt[] = " Press y to leave this game or n not to";
const char kTooSmall[] = "Please make this window at least 80 columns by 25 rows.";

// The game at /D1 (short pauses), then its exit status and the terminal's modes once it ended.
// The shell keeps the pane open afterwards so the screen can be read.
std::string PlayThenShowModes(const std::string& locale = "C.UTF-8") {
  return "sh -c 'echo $$ > game.pid; exec env LC_ALL=" + locale +
         " ./rigwain /D1'; echo STATUS=$?; stty -a; sleep 600";
}

int GamePid(const Game& game) {
  std::optional<std::string> pid = game.folder.ReadFile("game.pid");
  return pid ? std::stoi(*pid) : -1;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool HasWord(const std::vector<std::string>& words, const std::string& word) {
  for (const std::string& w : words) {
    if (w == word) return true;
  }
  return false;
}

// After the game: canonical mode, echo and signals on, as stty reports them, and the cursor shown.
void ExpectTerminalGivenBack(TmuxSession& tmux, const std::string& status) {
  ASSERT_TRUE(tmux.WaitForText("STATUS=" + status, 20)) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText("icanon", 10)) << tmux.Screen();
  std::string modes;
  for (const std::string& row : tmux.Rows()) modes += row + "\n";
  const std::vector<std::string> words = Words(modes.substr(modes.find("STATUS=")));
  EXPECT_TRUE(HasWord(words, "icanon")) << tmux.Screen();
  EXPECT_TRUE(HasWord(words, "echo")) << tmux.Screen();
  EXPECT_TRUE(HasWord(words, "isig")) << tmux.Screen();
  EXPECT_TRUE(tmux.CursorVisible()) << "cursor hidden after the game";
}

void WaitForTheQuestion(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.WaitForText(kQuestion, 30)) << tmux.Screen();
}

// Box drawing where the terminal speaks UTF-8, by its locale or, where that locale is not
// installed, by the locale's name; ASCII stand-ins elsewhere.
TEST(Terminal, TitleFrameInBoxDrawingWhereTheTerminalSpeaksUtf8ElseInAscii) {
  RIGWAIN_REQUIRE_TMUX();
  struct Case {
    const char* locale;
    const char* frameStart;
  };
  for (const Case& c : {Case{"C.UTF-8", "╔═══"}, Case{"xx_YY.UTF-8", "╔═══"}, Case{"C", "/==="}}) {
    SCOPED_TRACE(c.locale);
    Game game;
    TmuxSession tmux(PlayThenShowModes(c.locale), game.Dir());
    WaitForTheQuestion(tmux);
    EXPECT_EQ(tmux.TextAt(2, 37, 8), " Rigwain") << tmux.Screen();
    const std::string frame = tmux.Row(4);
    EXPECT_EQ(frame.rfind(c.frameStart, 0), 0u) << tmux.Screen();
    const bool boxes = c.frameStart == std::string("╔═══");
    EXPECT_EQ(frame.find("╗") != std::string::npos, boxes) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find('?'), std::string::npos) << "a glyph not shown " << tmux.Screen();
    EXPECT_NE(tmux.Row(24).find(kQuestion), std::string::npos) << tmux.Screen();
  }
}

TEST(Terminal, EscapeOpensTheQuitPromptAndYEndsTheGame) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  TmuxSession tmux(PlayThenShowModes(), game.Dir());
  WaitForTheQuestion(tmux);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt)) << tmux.Screen();
  tmux.SendKeys({"y"});
  ExpectTerminalGivenBack(tmux, "0");
}

// The typed questions leave as the key questions do: Esc on an empty line opens the prompt, and
// on a typed line it clears the line first.
TEST(Terminal, EscAtATypedQuestionOpensTheQuitPromptAndATypedLineNeedsItTwice) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  TmuxSession tmux(PlayThenShowModes(), game.Dir());
  WaitForTheQuestion(tmux);
  tmux.Type("n");
  ASSERT_TRUE(tmux.WaitForText("Which type of cargo do you want ( 1, 2 or 3 )")) << tmux.Screen();
  tmux.Type("1");
  ASSERT_TRUE(tmux.WaitForTextAt(13, 61, "?")) << tmux.Screen();

  // At the weight: Esc, the prompt, n, and the entry takes 40000 as if nothing had happened.
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt)) << tmux.Screen();
  tmux.SendKeys({"n"});
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return tmux.Row(22).empty(); }, 10)) << tmux.Screen();
  EXPECT_EQ(tmux.Display("#{cursor_y} #{cursor_x}"), "12 62") << "the cursor left the entry";
  tmux.Type("40000");
  ASSERT_TRUE(tmux.WaitForTextAt(13, 61, "? 40000")) << tmux.Screen();
  tmux.SendKeys({"Enter"});
  // Taken: the truck is loaded and the next question comes (a refused or a light load would
  // have been asked again on row 15).
  ASSERT_TRUE(tmux.WaitForText("Do you want replacements ( Y or N )?")) << tmux.Screen();
  tmux.Type("n");
  ASSERT_TRUE(tmux.WaitForText("Which route do you choose ( N, M or S )")) << tmux.Screen();
  tmux.Type("m");
  ASSERT_TRUE(tmux.WaitForText(" How fast do you wish to go ( 20 - 100 )")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForTextAt(9, 43, "?")) << tmux.Screen();

  // At the speed: 65, Esc clears it, a second Esc opens the prompt, and y leaves.
  tmux.Type("65");
  ASSERT_TRUE(tmux.WaitForTextAt(9, 43, "? 65")) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return tmux.TextAt(9, 43, 4) == "?"; }, 10))
      << tmux.Screen();
  EXPECT_EQ(tmux.Row(22), "") << "one Esc on a typed line opens no prompt " << tmux.Screen();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt)) << tmux.Screen();
  tmux.SendKeys({"y"});
  ExpectTerminalGivenBack(tmux, "0");
}

struct WayOut {
  const char* name;
  int sig;
  bool typed;  // Ctrl-C from the keyboard rather than a kill
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class TerminalGivenBack : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalGivenBack, WhenTheGameIsEndedBy) {
  RIGWAIN_REQUIRE_TMUX();
  const WayOut way = GetParam();
  Game game;
  // Ctrl-C goes to the shell too: its trap keeps it alive to report on the game.
  const std::string line =
      way.typed ? "trap 'true' INT; " + PlayThenShowModes() : PlayThenShowModes();
  TmuxSession tmux(line, game.Dir());
  WaitForTheQuestion(tmux);
  if (way.typed) {
    tmux.SendKeys({"C-c"});
  } else {
    const int pid = GamePid(game);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, way.sig), 0);
  }
  // The shell reports a death by signal n as status 128 + n.
  ExpectTerminalGivenBack(tmux, std::to_string(128 + way.sig));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalGivenBack,
    ::testing::Values(WayOut{"CtrlC", SIGINT, true}, WayOut{"Term", SIGTERM, false},
                      WayOut{"Hangup", SIGHUP, false}, WayOut{"Quit", SIGQUIT, false},
                      WayOut{"Segfault", SIGSEGV, false}, WayOut{"Abort", SIGABRT, false}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// Ctrl-Z needs a shell with job control. dash's interactive mode, unlike bash, leaves the modes
// of a stopped job as they are, so what the test sees is what the game did.
TEST(Terminal, CtrlZGivesTheTerminalBackAndFgRedraws) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  TmuxSession tmux("env -u ENV PS1='$ ' sh -i", game.Dir());
  ASSERT_TRUE(tmux.WaitForText("$", 10)) << tmux.Screen();

  // First, that this shell does not mend modes: a job that stops in raw mode stays raw.
  tmux.Type("sh -c 'stty -icanon; kill -TSTP $$'");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Stopped", 10)) << tmux.Screen();
  tmux.Type(
      "stty -a | grep -c -- -icanon > mended; kill -9 %1; stty sane; printf '\\033[H\\033[2J'");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(
      tmux.WaitUntil([&] { return game.folder.ReadFile("mended").value_or("").size() > 0; }, 10));
  ASSERT_TRUE(
      tmux.WaitUntil([&] { return tmux.Screen().find("Stopped") == std::string::npos; }, 10))
      << tmux.Screen();
  ASSERT_EQ(game.folder.ReadFile("mended"), "1\n")
      << "this shell mends the modes of a stopped job, so it cannot check the game";

  tmux.Type("LC_ALL=C.UTF-8 ./rigwain /D1");
  tmux.SendKeys({"Enter"});
  WaitForTheQuestion(tmux);
  tmux.SendKeys({"C-z"});
  ASSERT_TRUE(tmux.WaitForText("Stopped", 10)) << tmux.Screen();
  tmux.Type("stty -a");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("icanon", 10)) << tmux.Screen();
  const std::string screen = tmux.Screen();
  const std::vector<std::string> words = Words(screen.substr(screen.rfind("Stopped")));
  EXPECT_TRUE(HasWord(words, "icanon")) << screen;
  EXPECT_TRUE(HasWord(words, "echo")) << screen;
  EXPECT_TRUE(tmux.CursorVisible());

  tmux.Type("fg");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.TextAt(2, 37, 8) == " Rigwain"; }, 10))
      << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Stopped"), std::string::npos) << "not redrawn: " << tmux.Screen();
  EXPECT_NE(tmux.Row(24).find(kQuestion), std::string::npos) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt, 5)) << "keys do not act " << tmux.Screen();
}

TEST(Terminal, SmallWindowAsksForMoreRoomThenRedraws) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  TmuxSession tmux(PlayThenShowModes(), game.Dir(), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kTooSmall, 10)) << tmux.Screen();
  EXPECT_EQ(tmux.Row(1), kTooSmall);
  tmux.Resize(80, 25);
  WaitForTheQuestion(tmux);
  EXPECT_EQ(tmux.TextAt(2, 37, 8), " Rigwain") << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find(kTooSmall), std::string::npos) << tmux.Screen();

  // Too narrow in the middle of play: the request again, and the screen back once it fits.
  tmux.Resize(79, 25);
  ASSERT_TRUE(tmux.WaitForText(kTooSmall, 10)) << tmux.Screen();
  tmux.Resize(100, 30);
  WaitForTheQuestion(tmux);
  EXPECT_EQ(tmux.TextAt(2, 37, 8), " Rigwain") << tmux.Screen();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt)) << tmux.Screen();
}

// At 80 x 24 the game cannot be seen, so it holds still until the window fits: the title's
// pauses wait, its cue waits, and a key typed meanwhile answers nothing.
TEST(Terminal, ASmallWindowHoldsTheGameUntilItFits) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  game.folder.WriteFile("rigwain.cfg", "touch\r\n");  // each cue leaves its file behind
  TmuxSession tmux("env LC_ALL=C.UTF-8 ./rigwain /D20; echo STATUS=$?; stty -a; sleep 600",
                   game.Dir(), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kTooSmall, 10)) << tmux.Screen();
  // At /D20 the title's pauses come to 1.6 s: held longer than that, nothing may have moved.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  tmux.Type("y");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(game.folder.ReadFile("ttl.wav").has_value()) << "the title's cue played unseen";

  tmux.Resize(80, 25);
  const auto grown = std::chrono::steady_clock::now();
  WaitForTheQuestion(tmux);
  const std::chrono::duration<double> paused = std::chrono::steady_clock::now() - grown;
  EXPECT_GE(paused.count(), 1.5) << "the title's pauses ran down while it could not be seen";
  EXPECT_TRUE(game.folder.ReadFile("ttl.wav").has_value()) << "the title's cue never played";
  // The y typed unseen did not answer: the question is still waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_NE(tmux.Row(24).find(kQuestion), std::string::npos) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt)) << tmux.Screen();
  tmux.SendKeys({"y"});
  ExpectTerminalGivenBack(tmux, "0");
}

// Alt-Y and Alt-Right, sent by the terminal as ESC and the key in one write, are extended keys
// that no question takes, as on the PC; Esc and then y, typed apart, still leave the game.
TEST(Terminal, AltKeysAnswerNothingWhileEscThenYLeaves) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  TmuxSession tmux(PlayThenShowModes(), game.Dir());
  WaitForTheQuestion(tmux);
  tmux.SendKeys({"M-y"});
  tmux.SendKeys({"M-Right"});
  tmux.SendKeys({"M-n"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tmux.Screen().find(kQuitPrompt), std::string::npos) << tmux.Screen();
  EXPECT_NE(tmux.Row(24).find(kQuestion), std::string::npos) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("STATUS="), std::string::npos) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt)) << tmux.Screen();
  tmux.SendKeys({"y"});
  ExpectTerminalGivenBack(tmux, "0");
}

// Started with hang-ups ignored (as nohup does), the game keeps ignoring them.
TEST(Terminal, HangupIgnoredAtStartStaysIgnored) {
  RIGWAIN_REQUIRE_TMUX();
  Game game;
  TmuxSession tmux("trap '' HUP; " + PlayThenShowModes(), game.Dir());
  WaitForTheQuestion(tmux);
  const int pid = GamePid(game);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt)) << "the hang-up ended it\n" << tmux.Screen();
  tmux.SendKeys({"y"});
  ExpectTerminalGivenBack(tmux, "0");
  // The shell ignores hang-ups too, so ending the server would leave it and its sleep behind.
  const int shell = std::atoi(tmux.Display("#{pane_pid}").c_str());
  if (shell > 1) kill(-shell, SIGKILL);
}

// The keys as the terminal sends them, read back through the key echo program.
TEST(Terminal, FunctionAndCursorKeysAreDecoded) {
  RIGWAIN_REQUIRE_TMUX();
#ifndef RIGWAIN_KEY_ECHO
  if (InCi()) {
    FAIL() << "the key echo program is not built: tests/CMakeLists.txt needs "
              "add_subdirectory(e2e/tools) after the e2e_tests target";
  }
  GTEST_SKIP() << "\n*** the key echo program is not built: key decoding in tmux SKIPPED ***\n";
#else
  Game game;
  TmuxSession tmux(std::string("LC_ALL=C.UTF-8 ") + RIGWAIN_KEY_ECHO + "; sleep 600", game.Dir());
  ASSERT_TRUE(tmux.WaitForText("Key echo", 10)) << tmux.Screen();
  struct Press {
    const char* key;
    const char* codes;
  };
  const std::vector<Press> presses = {
      {"F1", "key 0 59"},    {"F10", "key 0 68"},      {"Up", "key 0 72"},
      {"Left", "key 0 75"},  {"Home", "key 0 71"},     {"End", "key 0 79"},
      {"DC", "key 0 83"},    {"NPage", "key 0 81"},    {"Escape", "key 27"},
      {"y", "key 121"},      {"BSpace", "key 8"},      {"Enter", "key 13"},
      {"M-y", "key 0 21"},   {"M-Right", "key 0 157"}, {"S-F1", "key 0 84"},
      {"C-Up", "key 0 141"}, {"M-Enter", "key 0 28"},  {"BTab", "key 0 15"},
  };
  int row = 3;
  for (const Press& press : presses) {
    tmux.SendKeys({press.key});
    EXPECT_TRUE(tmux.WaitForTextAt(row, 1, press.codes, 5)) << press.key << "\n" << tmux.Screen();
    EXPECT_EQ(tmux.Row(row), press.codes) << press.key << "\n" << tmux.Screen();
    ++row;
  }
#endif
}

// The terminal's own key strings, from the terminfo entry TERM names: on the FreeBSD console
// F1 is ESC [ M and F4 ESC [ P, which elsewhere is F1. The bytes are sent as that terminal
// would send them.
TEST(Terminal, KeysFollowTheStringsOfTheTerminalNamedByTerm) {
  RIGWAIN_REQUIRE_TMUX();
#ifndef RIGWAIN_KEY_ECHO
  GTEST_SKIP() << "\n*** the key echo program is not built: key decoding in tmux SKIPPED ***\n";
#else
  for (const char* term : {"cons25", "xterm"}) {
    SCOPED_TRACE(term);
    Game game;
    TmuxSession tmux(
        std::string("TERM=") + term + " LC_ALL=C.UTF-8 " + RIGWAIN_KEY_ECHO + "; sleep 600",
        game.Dir());
    ASSERT_TRUE(tmux.WaitForText("Key echo", 10)) << tmux.Screen();
    const bool cons25 = std::string(term) == "cons25";
    struct Press {
      std::vector<std::string> hex;
      const char* codes;
    };
    const std::vector<Press> presses = {
        {{"1b", "5b", "4d"}, cons25 ? "key 0 59" : ""},          // ESC [ M: F1 there, nothing here
        {{"1b", "5b", "50"}, cons25 ? "key 0 62" : "key 0 59"},  // ESC [ P: F4 there, F1 here
        {{"1b", "5b", "49"}, cons25 ? "key 0 73" : ""},          // ESC [ I: PgUp there
        {{"1b", "4f", "50"}, "key 0 59"},                        // ESC O P: F1 in both
    };
    int row = 3;
    for (const Press& press : presses) {
      std::vector<std::string> args = {"send-keys", "-t", "main", "-H"};
      args.insert(args.end(), press.hex.begin(), press.hex.end());
      tmux.Tmux(args);
      if (press.codes[0] == '\0') continue;  // a sequence this terminal does not send
      EXPECT_TRUE(tmux.WaitForTextAt(row, 1, press.codes, 5)) << tmux.Screen();
      EXPECT_EQ(tmux.Row(row), press.codes) << tmux.Screen();
      ++row;
    }
  }
#endif
}

}  // namespace
}  // namespace rw::e2e
