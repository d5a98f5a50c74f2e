// Rigwain: haul a load from Los Angeles to New York, one hour at a time.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/cue_name.h"
#include "replay/replay_host.h"
#include "shell/machine.h"
#include "sound/player_file.h"
#include "sound/sound.h"
#include "start/startup.h"
#include "terminal/game_folder.h"
#include "terminal/options.h"
#include "terminal/terminal_host.h"

#ifndef RIGWAIN_VERSION
// Has to be a string literal, because main joins it to its neighbours at compile time: the
// fallback prints "rigwain unknown".
#define RIGWAIN_VERSION "unknown"
#endif

namespace {

// Printed on standard output, which may be a pipe or a file: a text that could not be written
// whole is a failure, not a success.
int Say(const char* text) {
  // fputs may do no more than fill the buffer, so a full disk can go unnoticed until the flush.
  // ferror catches a failure from an earlier, partial write as well. The result is used by main as
  // the exit status.
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("rigwain: could not write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// What is wrong with the command line or a replay: said before anything is drawn.
[[noreturn]] void Refuse(const std::string& why) {
  // exit doesn't unwind main's locals, so once the terminal is open a caller has to restore it
  // before coming here. Status 2 keeps a refusal apart from the 1 of a failed write.
  std::fprintf(stderr, "rigwain: %s\n", why.c_str());
  std::exit(2);
}

// A replayed cue through this machine's own player, the one its rigwain.cfg names, or
// through none: never a command the replay brought along. Once the player has taken over, the
// cues follow the player the game has: the one chosen in the dialog, or the local one.
rw::ReplayHost::CommandLines LocalCues(rw::Host& machine,
                                       const std::unique_ptr<rw::ReplayHost>& replay) {
  return [&machine, &replay](const std::string& line) {
    const std::optional<std::string> cue = rw::CueOfCommandLine(line);
    return cue ? rw::LocalCueLine(machine, line, *cue, replay && !replay->Playing(), std::nullopt)
               : std::string();
  };
}

rw::Replay LoadReplay(const char* path) {
  std::variant<rw::Replay, std::string> replay = rw::LoadReplay(path);
  // Refuse doesn't return, so below this line the variant is sure to hold the replay.
  if (auto* why = std::get_if<std::string>(&replay)) Refuse(std::string(path) + " " + *why);
  return std::get<rw::Replay>(std::move(replay));
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal is touched, so they work in a pipe or with no terminal at
  // all. The first of the two on the line wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return Say(rw::kUsage);
    if (std::strcmp(argv[i], "--version") == 0) return Say("rigwain " RIGWAIN_VERSION "\n");
  }
  rw::Options options = rw::ReadOptions(argc, argv);
  if (!options.refused.empty()) Refuse(options.refused);
  std::optional<rw::Replay> replay;
  if (options.replay) replay = LoadReplay(options.replay);
  // A recording cut short midway (a full disk) plays up to its last whole line; the player is
  // told once, when the terminal is theirs again.
  std::string cutNote;
  if (replay && replay->cutLine > 0) {
    cutNote = std::string("rigwain: ") + options.replay + " ends inside line " +
              std::to_string(replay->cutLine) +
              ", cut short where its recording stopped: the replay ended at the line before\n";
  }
  // A replay plays at its own pace unless this command line names one.
  const std::string recordedTail = replay ? replay->tail : options.tail;
  if (replay && !rw::NamesDelay(options.tail)) options.tail = recordedTail;

  auto terminal = rw::TerminalHost::Open(options.tail, options.plain);
  rw::EnterGameFolder(argv[0]);
  // The recording is opened (and an old file of the name emptied) only once nothing can refuse
  // the start: a start refused leaves every file as it was.
  const int recordFd = options.record ? rw::OpenRecordFile(options.record) : -1;
  if (options.record && recordFd < 0) {
    const int error = errno;
    terminal->Restore();
    Refuse(std::string("cannot write the replay ") + options.record + ": " + std::strerror(error));
  }
  rw::Host* host = terminal.get();
  std::unique_ptr<rw::ReplayHost> player;
  if (replay) {
    const double pace = rw::DelayOption(options.tail) / rw::DelayOption(recordedTail);
    player = std::make_unique<rw::ReplayHost>(
        *host, std::move(*replay), pace,
        [&](const std::string& what) {
          terminal->Restore();
          std::fputs(cutNote.c_str(), stderr);
          Refuse(std::string(options.replay) + " no longer matches the game " + what);
        },
        LocalCues(*host, player));
    if (std::getenv("RIGWAIN_REPLAY_STEP")) player->StopAtEveryKey();
    host = player.get();
  }
  std::unique_ptr<rw::RecordingHost> recorder;
  if (options.record) {
    recorder = std::make_unique<rw::RecordingHost>(*host, recordFd, [&] {
      auto size = terminal->WindowSize();
      return size ? std::optional<rw::WindowSize>({size->first, size->second}) : std::nullopt;
    });
    host = recorder.get();
  }
  rw::XorshiftRandom random;
  rw::UseHost(*host);
  rw::UseRandom(random);
  int status = rw::RunGame();
  terminal->Restore();
  std::fputs(cutNote.c_str(), stderr);
  if (recorder && !recorder->Kept()) {
    std::fprintf(stderr, "rigwain: the replay %s could not be written to its end (%s)\n",
                 options.record, recorder->WhyNotKept().c_str());
    if (status == 0) status = 1;
  }
  return status;
}
