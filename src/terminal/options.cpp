/*
 * Holds the help text and sorts the words of the command line into an Options. One pass over argv
 * picks out the exact words it knows, and joins the rest, in order, into one string from which the
 * game reads its own setting. A file option with no word after it ends the pass at once and leaves
 * a message in the result, so a caller has to look at that before using the other fields.
 */
#include "terminal/options.h"

#include <cstring>

namespace rw {

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to this one. The raw string keeps its line breaks and spaces as
// typed, and a closing parenthesis directly followed by a double quote would end it early.
const char* const kUsage =
    R"(Usage: rigwain [/Dnnnn] [--record FILE] [--replay FILE] [--plain]
       rigwain --help | --version

Rigwain: haul a load from the Los Angeles trucking terminal to a warehouse in
New York, one hour at a time, on an 80 x 25 PC console inside your terminal.
Standard input and output must be a terminal of at least 80 columns by 25 rows
that can place its cursor, unless --plain asks for lines of text.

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
  --plain    the game as lines of text, for a screen reader, a braille display
             or a program: at each wait the rows written since the last one,
             one a line, and "[sound: WORDS]" as each sound starts; no escape
             sequence at all. Chosen by itself with TERM=dumb. Standard input
             and output may be pipes or files: each byte is a key, a line end
             is Enter, the Enter after a single-key answer is skipped, and the
             end of the input ends the game (status 1)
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

Without sound: every sound has a caption, a line of its own with --plain and a
line under the console in the browser. To play in silence, put the command
true on the first line of rigwain.cfg.

Something odd on the road? Start the game with --record trip.rwr, play until it
happens, and send trip.rwr with your report: rigwain --replay trip.rwr shows
anyone the same trip. The file holds the times of day the game started at, the
keys you pressed, the window's size, and your rigwain.cfg and rigwain.txt as
the game read them; a replay plays its cues through your own player.
)";

// The file names are kept as pointers into argv, not copied, so argv must outlive the result. For
// example, "/D50 --plain --record a.rwr x" gives tail "/D50 x", plain true and record "a.rwr".
Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    // The whole word must match: "--record=a.rwr" is not taken here and ends up in tail.
    const bool record = std::strcmp(argv[i], "--record") == 0;
    if (record || std::strcmp(argv[i], "--replay") == 0) {
      // Checked before i moves on, since argv[argc] is null and storing it would look the same as
      // the option not being given.
      if (i + 1 == argc) {
        options.refused = std::string(argv[i]) + " needs a file name";
        return options;
      }
      (record ? options.record : options.replay) = argv[++i];
      // Skips the rest of the loop, so neither the option nor its file name reaches tail. Given
      // twice, the last name wins.
      continue;
    }
    if (std::strcmp(argv[i], "--plain") == 0) {
      options.plain = true;
      continue;
    }
    // The space goes in only between words, so tail never gets one put in front of its first word.
    if (!options.tail.empty()) options.tail += ' ';
    options.tail += argv[i];
  }
  return options;
}

}  // namespace rw
