#pragma once
// Which cue a player's command line plays. The page plays the cue itself, and a replay plays a
// recorded cue through this machine's own player: both need the cue's name, never the command.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rw {

// The cue a command line plays: the name of the WAV file that is its last word before the
// redirection ("wplay horn.wav > /dev/null" plays "horn"). None unless the name is a plain cue
// name (small letters, digits, '-'), so nothing in a saved player command can name a file
// outside the page's own sounds.
std::optional<std::string> CueOfCommandLine(std::string_view line);

// Every cue the game plays, by name, with a few words of what it sounds like: the caption a
// player who cannot hear it reads as it starts (the plain mode's "[sound: ...]" line, the
// page's captions).
struct CueCaption {
  std::string_view cue;
  std::string_view caption;
};
extern const std::array<CueCaption, 41> kCueCaptions;

// The caption of a cue; none for a name that is not one of the game's cues.
std::optional<std::string_view> CaptionOfCue(std::string_view cue);

}  // namespace rw
