// Rigwain: haul a load from Los Angeles to New York, one hour at a time.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/game_folder.h"
#include "platform/terminal_host.h"
#include "shell/machine.h"
#include "start/startup.h"

#ifndef RIGWAIN_VERSION
#define RIGWAIN_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    R"(Usage: rigwain [/Dnnnn]
       rigwain --help | --version

Rigwain: haul a load from the Los Angeles trucking terminal to a warehouse in
New York, one hour at a time, on an 80 x 25 PC console inside your terminal.
Standard input and output must be a terminal of at least 80 columns by 25 rows
that can place its cursor (TERM=dumb is refused).

  /Dnnnn     scale every pause: the (up to four) characters after /D are a
             percentage, so /D50 halves the pauses and /D200 doubles them;
             anything below /D1 plays at the normal pace (/d works too)
  --help     show this text and exit
  --version  show the version and exit
Any other option is ignored.

Keys: a single-key question takes the key at once, without Enter, in either
case. Numbers are typed and ended with Enter; Backspace takes back a character
and Esc the whole line. Esc opens the quit prompt: y leaves the game, n goes
back. F1 (or ;) repeats an instructions page. Ctrl-Z suspends, fg resumes.

Files, in the game's own folder (beside the binary, or the data folder of its
install prefix), whatever folder the game is started from:
  rigwain.cfg  the sound player command, one line: read at the start, written
               when a player is chosen; kept beside the game when that folder
               is your own, else in $XDG_CONFIG_HOME/rigwain/ (by default
               ~/.config/rigwain/). One in the current folder is never read.
  rigwain.txt  your own notes, shown after the instructions pages (only read)
  *.wav        the sound cues, handed to the player

Sound: at the first start the game asks which player to use, plays three test
cues and saves the choice in rigwain.cfg. To choose again, delete rigwain.cfg.
To use any other player, write its command on the file's first line (for
example aplay -q): each cue runs that command with the WAV file as its last
word. See rigwain(6) for more.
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

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal is touched, so they work in a pipe or with no terminal at
  // all. The first of the two on the line wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return Say(kUsage);
    if (std::strcmp(argv[i], "--version") == 0) return Say("rigwain " RIGWAIN_VERSION "\n");
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  auto host = rw::TerminalHost::Open(tail);
  rw::XorshiftRandom random;
  rw::UseHost(*host);
  rw::UseRandom(random);
  rw::EnterGameFolder(argv[0]);
  const int status = rw::RunGame();
  host->Restore();
  return status;
}
