/*
 * Plays whole trips by standing in for the keyboard. MakeTrip runs the game against a TripBot
 * wrapped in a recorder, and control comes back to the driver each time the game asks for a key.
 * ReadKey then notes the screen, works out the question from the text around the cursor, and hands
 * out one key from a queue that Answer fills. The run normally ends by an OutOfKeys exception
 * thrown from inside ReadKey, which unwinds the game back to MakeTrip.
 */
#include "e2e/trip_bot.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/utf8.h"
#include "replay/replay_host.h"
#include "shell/console.h"
#include "shell/machine.h"
#include "start/startup.h"

namespace rw::e2e {
namespace {

using testing::Prompt;

// Takes the first upTo cells, so 0 gives an empty text; trailing blanks stay, since a prompt may
// end in one.
std::string Shown(const std::array<char32_t, kCols>& cells, int upTo) {
  std::string text;
  for (int col = 0; col < upTo; ++col) AppendUtf8(text, cells[col]);
  return text;
}

Look ConsoleLook() {
  const ScreenImage& screen = Screen();
  Look look;
  for (const auto& cells : screen.cells) {
    std::string row = Shown(cells, kCols);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    look.rows.push_back(row);
  }
  look.row = screen.cursorRow;
  look.col = screen.cursorCol;
  look.cursorShown = screen.cursorVisible;
  return look;
}

// The driver: at every key the game asks for, it looks at the console and answers.
class TripBot : public testing::ScriptedHost {
 public:
  TripBot(const Plan& plan, const std::function<bool(const Log&)>& done, MadeTrip& trip)
      : plan_(plan), done_(done), trip_(trip) {}

  // The look is stored before anything can throw, so looks ends one longer than keys. Answers are
  // counted as they are queued, so done sees a settlement or an hour only at the next question; a
  // title is counted before done is asked.
  std::string ReadKey() override {
    const Look look = ConsoleLook();
    const std::optional<Prompt> prompt =
        testing::PromptOn(Shown(Screen().cells[look.row - 1], look.col - 1), look.Row(look.row));
    trip_.looks.push_back(look);
    trip_.prompts.push_back(prompt);
    // An answer of several keys, such as 38000 and Enter, brings six calls here. Only the call
    // that finds the queue empty is a new question.
    if (pending_.empty() && prompt == Prompt::kInstructions) {
      ++trip_.log.titles;
      if (trip_.log.settlements > 0) ++trip_.log.titlesAfterSettlement;
    }
    if (pending_.empty()) {
      if (done_(trip_.log)) throw testing::OutOfKeys{};
      if (!prompt || !Answer(*prompt, look)) {
        trip_.failure = "a question the driver does not know:\n" + look.Screen();
        throw testing::OutOfKeys{};
      }
    }
    std::string key = pending_.front();
    pending_.pop_front();
    trip_.keys.push_back(key);
    return key;
  }

 private:
  void Key(char key) { pending_.push_back(std::string(1, key)); }
  void Line(const std::string& text) {
    for (char c : text) Key(c);
    Key('\r');
  }

  // The fuel gauge on row 2, when the dashboard is up.
  static int GaugedFuel(const Look& look) {
    // Without the gauge the fuel counts as 100, which is under the 110 limit at kStop, so a driver
    // who stops will stop.
    const std::string row = look.Row(2);
    const std::string label = " Approximate fuel:";
    if (row.rfind(label, 0) != 0) return 100;
    return std::atoi(row.c_str() + label.size());
  }

  // The count goes up at each speed question and returns to zero at a title or a rest.
  bool SleepDue() const { return plan_.sleeps && sinceSleep_ >= 13; }

  bool Answer(Prompt prompt, const Look& look) {
    Log& log = trip_.log;
    switch (prompt) {
      case Prompt::kInstructions:
        sinceSleep_ = 0;
        Key('n');
        return true;
      case Prompt::kCargo:
        Key(plan_.cargo);
        return true;
      case Prompt::kPounds:
        Line("38000");  // light enough that no scale fines the truck, even with a full tank
        return true;
      case Prompt::kReplacements:
      case Prompt::kBuyMore:
      case Prompt::kTireKind:
        Key('n');
        return true;
      case Prompt::kRoute:
        Key(plan_.route);
        return true;
      case Prompt::kSpeed:
        ++log.hours;
        ++sinceSleep_;
        Line(std::to_string(plan_.speed));
        return true;
      case Prompt::kStop:
        // A stop costs an hour: only for a tank under half full or a driver due for sleep. The
        // gauge is read at the offer, before the stop's own lines cover the dashboard.
        fuelAtStop_ = GaugedFuel(look);
        Key(plan_.stops && (fuelAtStop_ < 110 || SleepDue()) ? 'y' : 'n');
        return true;
      case Prompt::kGallons:
        // Fills up to 195: a gauge of 60 buys 135, and one above 195 buys 0.
        Line(std::to_string(std::max(0, 195 - fuelAtStop_)));
        return true;
      case Prompt::kBuyTire:
        Key('y');
        return true;
      case Prompt::kSleep:
        Key(SleepDue() ? 'y' : 'n');
        return true;
      case Prompt::kRestHours:
        sinceSleep_ = 0;
        Line("8");
        return true;
      case Prompt::kStartOver:
        ++log.accidents;
        Key(plan_.startOver);
        return true;
      case Prompt::kAnotherTrip:
        ++log.settlements;
        log.settlementScreen = look.rows;
        Key('y');
        return true;
      default:
        return false;
    }
  }

  Plan plan_;
  std::function<bool(const Log&)> done_;
  MadeTrip& trip_;
  std::deque<std::string> pending_;
  int sinceSleep_ = 0;
  int fuelAtStop_ = 100;
};

}  // namespace

std::string Look::Screen() const {
  std::string all;
  for (size_t i = 0; i < rows.size(); ++i) all += std::to_string(i + 1) + "|" + rows[i] + "\n";
  return all + "cursor at row " + std::to_string(row) + ", column " + std::to_string(col) +
         (cursorShown ? "" : " (hidden)") + "\n";
}

// The bot writes into trip by reference, so trip must outlive it. RunGame returning by itself
// counts as a failure, because a finished plan leaves through the exception.
MadeTrip MakeTrip(const Plan& plan, double clock, const std::function<bool(const Log&)>& done,
                  const std::string& replayPath) {
  MadeTrip trip;
  TripBot bot(plan, done, trip);
  bot.clock = clock;
  bot.tail = "/D1";
  bot.keepScreens = false;
  bot.files["rigwain.cfg"] = "./cue\r\n";  // as UseCueLog writes it for the real game
  XorshiftRandom random;
  UseRandom(random);
  {
    RecordingHost recorder(bot, OpenRecordFile(replayPath));
    UseHost(recorder);
    try {
      RunGame();
      trip.failure = "the game ended:\n" + ConsoleLook().Screen();
    } catch (const testing::OutOfKeys&) {
    }
    if (!recorder.Kept()) trip.failure = "the replay could not be written";
  }
  trip.cues = bot.Cues();
  return trip;
}

}  // namespace rw::e2e
