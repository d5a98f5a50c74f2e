#pragma once
// Which cue a player's command line plays. The page plays the cue itself, and a replay plays a
// recorded cue through this machine's own player: both need the cue's name, never the command.

#include <optional>
#include <string>
#include <string_view>

namespace rw {

// The cue a command line plays: the name of the WAV file that is its last word before the
// redirection ("wplay horn.wav > /dev/null" plays "horn"). None unless the name is a plain cue
// name (small letters, digits, '-'), so nothing in a saved player command can name a file
// outside the page's own sounds.
std::optional<std::string> CueOfCommandLine(std::string_view line);

}  // namespace rw
