// Rigwain in a web page: the same game over the browser host, or a replay of one played back
// through the same replay host the terminal game uses, wrapped around the browser host.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "browser/browser_host.h"
#include "platform/cue_name.h"
#include "replay/replay_file.h"
#include "replay/replay_host.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/player_file.h"
#include "sound/sound.h"
#include "start/startup.h"

namespace {

// A replayed cue through the player this page keeps, or through the first one the game
// offers where the page keeps none yet: every player plays through the page, and never a
// command line the replay brought along. Once the player has taken over, the cues follow the
// player the game has: the one chosen in the dialog, or the one the page keeps.
rw::ReplayHost::CommandLines PageCues(rw::Host& page, const rw::ReplayHost* const& replay) {
  return [&page, &replay](const std::string& line) {
    const std::optional<std::string> cue = rw::CueOfCommandLine(line);
    return cue ? rw::LocalCueLine(page, line, *cue, replay && !replay->Playing(),
                                  rw::kOfferedPlayers[0])
               : std::string();
  };
}

// From the first speed question until the trip is settled: the road's conditions are first
// read out just before that question, and the settlement begins once the odometer is past New
// York. Before it there is nothing to lose but a choice of cargo; after it, nothing at all.
bool TripUnderWay() {
  return !rw::state.fatigueText.empty() &&
         rw::state.odometer <= rw::state.routeMiles[rw::state.route];
}

// The player's own game is written down as the terminal's --record writes it, into the page's
// own file system, so the page can hand the player a replay of the game so far for a report.
rw::Host& Recorded(rw::BrowserHost& page) {
  static const char* const kPath = "/rigwain.rwr";
  const int fd = rw::OpenRecordFile(kPath);
  if (fd < 0) return page;
  static rw::RecordingHost recorder(page, fd);
  page.KeepRecording(kPath);
  return recorder;
}

}  // namespace

int main() {
  static rw::BrowserHost host;
  static rw::XorshiftRandom random;
  rw::UseRandom(random);
  host.WatchTrip(TripUnderWay);
  for (;;) {
    host.AwaitStart();
    std::optional<rw::BrowserHost::ReplayStart> file = host.TakeReplay();
    if (!file) {
      rw::UseHost(Recorded(host));
      rw::RunGame();
      break;
    }
    // The same line the terminal game gives for the same file.
    std::variant<rw::Replay, std::string> read =
        file->bytes.size() > rw::kReplayFileLimit
            ? std::variant<rw::Replay, std::string>(std::string("is too large for a replay"))
            : rw::ReadReplay(file->bytes);
    if (auto* why = std::get_if<std::string>(&read)) {
      host.RefuseReplay("rigwain: " + file->name + " " + *why);
      continue;
    }
    rw::Replay replay = std::get<rw::Replay>(std::move(read));
    // A replay plays at its own pace unless the address names one.
    const std::string addressTail = host.CommandTail();
    const std::string recordedTail = replay.tail;
    const std::string tail = rw::NamesDelay(addressTail) ? addressTail : recordedTail;
    host.UseCommandTail(tail);
    const double pace = rw::DelayOption(tail) / rw::DelayOption(recordedTail);
    static std::string name;
    name = file->name;
    static const rw::ReplayHost* playing = nullptr;
    static rw::ReplayHost player(
        host, std::move(replay), pace,
        [](const std::string& what) {
          host.StopReplay("rigwain: " + name + " no longer matches the game " + what);
        },
        PageCues(host, playing));
    playing = &player;
    rw::UseHost(player);
    rw::RunGame();
    break;
  }
  host.ShowGameOver();
  return 0;
}
