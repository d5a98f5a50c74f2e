// Esc on an empty typed line opens the quit prompt at every typed question of a trip: declined,
// the game goes on exactly as if no key had been pressed; accepted, it ends through the farewell.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/console.h"
#include "shell/machine.h"
#include "start/startup.h"
#include "support/prompts.h"
#include "support/scripted.h"

namespace rw::testing {
namespace {

const std::string kQuitPrompt = " Press y to leave this game or n not to";

// The game's own generator, every draw written down.
class RecordingRandom : public XorshiftRandom {
 public:
  std::vector<float> drawn;
  float Next() override {
    drawn.push_back(XorshiftRandom::Next());
    return drawn.back();
  }
};

// What one game showed and did, key by key.
struct Game {
  int status = -1;
  bool outOfKeys = false;
  std::vector<Screenful> screensAtKeys;
  std::vector<std::pair<int, int>> cursorAtKeys;
  std::vector<bool> promptAtKeys;  // the quit prompt was the question asked
  std::vector<Screenful> screensAtWaits;
  std::vector<std::string> commands;
  std::vector<float> draws;
  std::set<Prompt> entriesMet;
};

// The six typed questions a trip asks, each reached by the answers below.
const Prompt kEntries[] = {Prompt::kPounds, Prompt::kTireType,  Prompt::kTireCount,
                           Prompt::kSpeed,  Prompt::kGallons,   Prompt::kRestHours};

class LeaveAtEntryTest : public GameTest {
 protected:
  // A whole game from the title to the first rest, answering every question the same way. At
  // the first asking of `quitAt` the driver presses Esc first, then `atPrompt` at the prompt.
  Game Play(std::optional<Prompt> quitAt, const std::vector<std::string>& atPrompt) {
    Fresh();
    host.clock = 8 * 3600.0;  // start-up seeds the generator from it
    host.files["rigwain.cfg"] = "player\r\n";
    RecordingRandom recording;
    UseRandom(recording);
    Game game;
    bool pressedEsc = false;
    host.beforeKey = [&] {
      const std::string asked = RowText(CursorRow()).substr(0, CursorCol() - 1);
      const std::optional<Prompt> prompt = PromptOn(asked, RowText(CursorRow()));
      game.cursorAtKeys.emplace_back(CursorRow(), CursorCol());
      game.promptAtKeys.push_back(prompt == Prompt::kQuit);
      if (!host.keys.empty()) return;
      // Every entry answered once: the next question ends the script.
      if (game.entriesMet.size() == std::size(kEntries)) return;
      ASSERT_TRUE(prompt.has_value()) << "a question the driver does not know";
      if (std::find(std::begin(kEntries), std::end(kEntries), *prompt) != std::end(kEntries)) {
        if (prompt == quitAt && !pressedEsc) {
          pressedEsc = true;
          host.PressEsc();
          for (const std::string& key : atPrompt) host.PressKey(key);
        }
        game.entriesMet.insert(*prompt);
      }
      host.Type(Answer(*prompt));
    };
    try {
      game.status = RunGame();
    } catch (const OutOfKeys&) {
      game.outOfKeys = true;
    }
    host.beforeKey = nullptr;
    UseRandom(random);
    game.screensAtKeys = host.screensAtKeys;
    game.screensAtWaits = host.screensAtWaits;
    game.commands = host.commands;
    game.draws = recording.drawn;
    return game;
  }

  static std::string Answer(Prompt prompt) {
    static const std::map<Prompt, std::string> kAnswers = {
        {Prompt::kInstructions, "n"}, {Prompt::kCargo, "2"},       {Prompt::kPounds, "40000\r"},
        {Prompt::kReplacements, "y"}, {Prompt::kTireType, "n\r"},  {Prompt::kTireCount, "2\r"},
        {Prompt::kRoute, "m"},        {Prompt::kSpeed, "55\r"},    {Prompt::kStop, "y"},
        {Prompt::kGallons, "20\r"},   {Prompt::kBuyTire, "n"},     {Prompt::kTireKind, "n"},
        {Prompt::kSleep, "y"},        {Prompt::kRestHours, "8\r"}, {Prompt::kBuyMore, "n"},
        {Prompt::kStartOver, "y"},    {Prompt::kAnotherTrip, "y"}, {Prompt::kEntryAgain, "55\r"},
    };
    const auto answer = kAnswers.find(prompt);
    return answer == kAnswers.end() ? "" : answer->second;
  }
};

TEST_F(LeaveAtEntryTest, DeclinedAtEveryEntryTheGameGoesOnAsIfNoKeyHadBeenPressed) {
  const Game plain = Play(std::nullopt, {});
  ASSERT_TRUE(plain.outOfKeys);
  ASSERT_EQ(plain.entriesMet.size(), std::size(kEntries)) << "the script missed an entry";
  ASSERT_EQ(std::count(plain.promptAtKeys.begin(), plain.promptAtKeys.end(), true), 0);

  // A plain n, and the prompt asked again after keys that are no answer (Esc among them).
  const std::vector<std::vector<std::string>> declines = {{"n"}, {"x", "\x1b", "N"}};
  for (const Prompt entry : kEntries) {
    for (const auto& decline : declines) {
      const std::string label =
          "entry " + std::to_string(static_cast<int>(entry)) + ", keys " + decline.front();
      const Game game = Play(entry, decline);
      ASSERT_TRUE(game.outOfKeys) << label;
      EXPECT_EQ(game.draws, plain.draws) << label;
      EXPECT_EQ(game.commands, plain.commands) << label;
      EXPECT_EQ(game.screensAtWaits, plain.screensAtWaits) << label;

      // The keys read at the prompt are the declining keys, and the Esc before them was read
      // on the screen the entry shows again after them. Every other key was read on the very
      // screen, with the cursor at the very place, of the game without the Esc.
      ASSERT_EQ(game.promptAtKeys.size(), plain.promptAtKeys.size() + 1 + decline.size())
          << label;
      const auto first = std::find(game.promptAtKeys.begin(), game.promptAtKeys.end(), true);
      ASSERT_NE(first, game.promptAtKeys.end()) << label;
      const size_t esc = first - game.promptAtKeys.begin() - 1;
      const size_t after = esc + 1 + decline.size();
      ASSERT_LT(after, game.promptAtKeys.size()) << label;
      EXPECT_EQ(game.screensAtKeys[after], game.screensAtKeys[esc]) << label;
      EXPECT_EQ(game.cursorAtKeys[after], game.cursorAtKeys[esc]) << label;
      std::vector<Screenful> screens;
      std::vector<std::pair<int, int>> cursors;
      for (size_t i = 0; i < game.promptAtKeys.size(); ++i) {
        if (i > esc && i < after) {
          EXPECT_TRUE(game.promptAtKeys[i]) << label << ", key " << i;
          // The prompt stands on row 22 over the entry's screen, and nothing else changed.
          Screenful under = game.screensAtKeys[esc];
          Screenful shown = game.screensAtKeys[i];
          EXPECT_EQ(shown[22].substr(9, kQuitPrompt.size()), kQuitPrompt) << label;
          under[22].clear();
          shown[22].clear();
          EXPECT_EQ(shown, under) << label;
          EXPECT_EQ(game.cursorAtKeys[i], std::make_pair(22, 49)) << label;
        } else if (i != esc) {
          EXPECT_FALSE(game.promptAtKeys[i]) << label << ", key " << i;
          screens.push_back(game.screensAtKeys[i]);
          cursors.push_back(game.cursorAtKeys[i]);
        }
      }
      EXPECT_EQ(screens, plain.screensAtKeys) << label;
      EXPECT_EQ(cursors, plain.cursorAtKeys) << label;
    }
  }
}

TEST_F(LeaveAtEntryTest, YesAtEveryEntryEndsTheGameThroughTheFarewell) {
  for (const Prompt entry : kEntries) {
    const std::string label = "entry " + std::to_string(static_cast<int>(entry));
    const Game game = Play(entry, {"Y"});
    ASSERT_FALSE(game.outOfKeys) << label;
    EXPECT_EQ(game.status, 0) << label;
    ASSERT_FALSE(host.Cues().empty()) << label;
    EXPECT_EQ(host.Cues().back(), "ttl") << label;
    // The last screen stays up with the prompt on it, the cursor just past one space on row 23.
    EXPECT_EQ(RowText(22).substr(9, kQuitPrompt.size()), kQuitPrompt) << label;
    EXPECT_EQ(CursorRow(), 23) << label;
    EXPECT_EQ(CursorCol(), 2) << label;
    EXPECT_EQ(game.entriesMet.count(entry), 1u) << label;
    // The answer the driver meant to type is never read.
    EXPECT_EQ(host.keys.size(), Answer(entry).size()) << label;
  }
}

}  // namespace
}  // namespace rw::testing
