#include "start/startup.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "instructions/instructions.h"
#include "shell/console.h"
#include "shell/control.h"
#include "shell/entry.h"
#include "shell/keys.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"
#include "trip/setup.h"

namespace rw {

void FillFixedTables() {
  state.moneyFormat = "$#,###";
  state.centsFormat = "$#,###.##";
  state.ordinal = {"", "first", "second", "third", "fourth"};
  state.dayName = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
}

namespace {

bool WantsInstructions() {
  return AskKey("yn", [] {
           Locate(24, 20);
           Print(" Would you like to read the instructions ( Y or N )");
         }) == 'y';
}

}  // namespace

namespace {

std::string CapitalTail(std::string_view commandTail) {
  std::string tail(commandTail);
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tail;
}

}  // namespace

bool NamesDelay(std::string_view commandTail) {
  return CapitalTail(commandTail).find("/D") != std::string::npos;
}

float DelayOption(std::string_view commandTail) {
  const std::string tail = CapitalTail(commandTail);
  const auto at = tail.find("/D");
  if (at == std::string::npos) return 1.0f;
  const double hundredths = LeadingNumber(std::string_view(tail).substr(at + 2, 4));
  // Four characters can ask for more than a single holds ("9E99"): that pace is the slowest
  // there is, as the PC's own overflow gave the largest number it had.
  const double asked = std::clamp(hundredths / 100.0, -double{FLT_MAX}, double{FLT_MAX});
  const float scale = static_cast<float>(asked);
  // Nothing that reads below a hundredth can make the game run; it plays at normal pace.
  return scale < 0.01f ? 1.0f : scale;
}

float SeedFromTime(std::string_view hhmmss) {
  const double hours = LeadingNumber(hhmmss.substr(0, 2));
  const double minutes = LeadingNumber(hhmmss.substr(3, 2));
  const double seconds = LeadingNumber(hhmmss.substr(6, 2));
  return static_cast<float>(120.0 * hours + 60.0 * minutes + seconds);
}

void StartUp() {
  Host& host = TheHost();
  state.pauseScale = DelayOption(host.CommandTail());
  OpenChannel();
  ShowCursor(false);
  Cls();
  DrawTitle();
  Pause(6.5f);
  // The one reading of the time of day that shapes the game: a replay hands back the text it
  // recorded here, and so the same road.
  Randomize(SeedFromTime(host.TimeOfDayText()));
  FillFixedTables();
  ShowCursor(true);
  Locate(22, 20);
  PrintLine("Rigwain for the PC console, mended and kept by its crew");
  Pause(1.5f);
  LoadSoundPlayer();
  PlayCue("ttl");
  if (WantsInstructions()) ShowInstructions();
  SetUpTrip();
}

int RunGame() {
  state = TripState{};
  for (;;) {
    try {
      StartUp();
    } catch (const Restart& restart) {
      ResetForRestart(restart.clearProfitAndTickets);
    } catch (const ProgramEnd& end) {
      return end.status;
    }
  }
}

}  // namespace rw
