// Rigwain: haul a load from Los Angeles to New York, one hour at a time.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/browser_page.h"
#include "platform/game_folder.h"
#include "platform/replay_host.h"
#include "platform/terminal_host.h"
#include "shell/machine.h"
#include "sound/player_file.h"
#include "sound/sound.h"
#include "start/startup.h"

#ifndef RIGWAIN_VERSION
#define RIGWAIN_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    R"(Usage: rigwain [/Dnnnn] [--record FILE] [--replay FILE]
       rigwain --help | --version

Rigwain: haul a load from the Los Angeles trucking terminal to a warehouse in
New York, one hour at a time, on an 80 x 25 PC console inside your terminal.
Standard input and output must be a terminal of at least 80 columns by 25 rows
that can place its cursor (TERM=dumb is refused).

  /Dnnnn     scale every pause: the (up to four) characters after /D are a
             percentage, so /D50 halves the pauses and /D200 doubles them;
             anything below /D1 plays at the normal pace (/d works too)
  --record FILE
             write a replay of the game into FILE as it is played: the time
             of day it started at and every key with its time, kept up to the
             last key even if the game or the terminal dies
  --replay FILE
             play a replay back: the same screens and cues at the recorded
             pace, or at the /D given (/D1 plays a trip in seconds); the end
             of the file, or any key you press, hands the game back to you
  --help     show this text and exit
  --version  show the version and exit
Any other option is ignored.

Keys: a single-key question takes the key at once, without Enter, in either
case. Numbers are typed and ended with Enter; Backspace takes back a character
and Esc the whole line. F1 (or ;) repeats an instructions page. Ctrl-Z
suspends, fg resumes.
To leave: Esc opens the quit prompt at any question, typed numbers included
(where part of a number is typed, the first Esc clears it: press Esc twice);
y leaves the game, n goes back. Ctrl-C ends the game at once.

Installed, a user starts the game as rigwain; root, whose PATH lacks the games
folder, as /usr/games/rigwain (/usr/local/games/rigwain after make install).

Files, in the game's own folder (beside the binary, or the data folder of its
install prefix), whatever folder the game is started from:
  rigwain.cfg  the sound player command, one line: read at the start, written
               when a player is chosen; kept beside the game when that folder
               is your own, else in $XDG_CONFIG_HOME/rigwain/ (by default
               ~/.config/rigwain/). One in the current folder is never read.
  rigwain.txt  your own notes, shown after the instructions pages (only read)
  *.wav        the sound cues, handed to the player

Sound: at the first start the game asks which player to use, plays three test
cues and saves the choice in rigwain.cfg. The three offered are stand-ins of
ours that all play alike, through aplay, paplay or pw-play; with no sound card
(or no such player) they are silent and the game keeps its normal pace. To
choose again, delete rigwain.cfg.
To use any other player, write its command on the file's first line (for
example aplay -q): each cue runs that command with the WAV file as its last
word. See rigwain(6) for more.

Something odd on the road? Start the game with --record trip.rwr, play until it
happens, and send trip.rwr with your report: rigwain --replay trip.rwr shows
anyone the same trip. The file holds the times of day the game started at, the
keys you pressed, the window's size, and your rigwain.cfg and rigwain.txt as
the game read them; a replay plays its cues through your own player.
)";

// Printed on standard output, which may be a pipe or a file: a text that could not be written
// whole is a failure, not a success.
int Say(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("rigwain: could not write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// What is wrong with the command line or a replay: said before anything is drawn.
[[noreturn]] void Refuse(const std::string& why) {
  std::fprintf(stderr, "rigwain: %s\n", why.c_str());
  std::exit(2);
}

struct Options {
  std::string tail;  // what the game reads its /D from
  const char* record = nullptr;
  const char* replay = nullptr;
};

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool record = std::strcmp(argv[i], "--record") == 0;
    if (record || std::strcmp(argv[i], "--replay") == 0) {
      if (i + 1 == argc) Refuse(std::string(argv[i]) + " needs a file name");
      (record ? options.record : options.replay) = argv[++i];
      continue;
    }
    if (!options.tail.empty()) options.tail += ' ';
    options.tail += argv[i];
  }
  return options;
}

// A replayed cue through this machine's own player, the one its rigwain.cfg names, or
// through none: never a command the replay brought along.
rw::ReplayHost::CommandLines LocalCues(rw::Host& machine) {
  rw::UseHost(machine);
  const std::optional<std::string> player = rw::ReadPlayerFile();
  return [player](const std::string& line) {
    const std::optional<std::string> cue = rw::CueOfCommandLine(line);
    return cue && player ? rw::CueCommandLine(*player, *cue) : std::string();
  };
}

rw::Replay LoadReplay(const char* path) {
  std::variant<rw::Replay, std::string> replay = rw::LoadReplay(path);
  if (auto* why = std::get_if<std::string>(&replay)) Refuse(std::string(path) + " " + *why);
  return std::get<rw::Replay>(std::move(replay));
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal is touched, so they work in a pipe or with no terminal at
  // all. The first of the two on the line wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return Say(kUsage);
    if (std::strcmp(argv[i], "--version") == 0) return Say("rigwain " RIGWAIN_VERSION "\n");
  }
  Options options = ReadOptions(argc, argv);
  std::optional<rw::Replay> replay;
  if (options.replay) replay = LoadReplay(options.replay);
  // A replay plays at its own pace unless this command line names one.
  const std::string recordedTail = replay ? replay->tail : options.tail;
  if (replay && !rw::NamesDelay(options.tail)) options.tail = recordedTail;
  const int recordFd = options.record ? rw::OpenRecordFile(options.record) : -1;
  if (options.record && recordFd < 0) {
    Refuse(std::string("cannot write the replay ") + options.record + ": " + std::strerror(errno));
  }

  auto terminal = rw::TerminalHost::Open(options.tail);
  rw::EnterGameFolder(argv[0]);
  rw::Host* host = terminal.get();
  std::unique_ptr<rw::ReplayHost> player;
  if (replay) {
    const double pace = rw::DelayOption(options.tail) / rw::DelayOption(recordedTail);
    player = std::make_unique<rw::ReplayHost>(
        *host, std::move(*replay), pace,
        [&](const std::string& what) {
          terminal->Restore();
          Refuse(std::string(options.replay) + " no longer matches the game " + what);
        },
        LocalCues(*host));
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
  if (recorder && !recorder->Kept()) {
    std::fprintf(stderr, "rigwain: the replay %s could not be written to its end\n",
                 options.record);
    if (status == 0) status = 1;
  }
  return status;
}
