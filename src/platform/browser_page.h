#pragma once
// What the browser host must work out for itself, kept apart from the page so that the plain
// build tests it: the PC's bytes for a key the page saw, the cue a player's command line asks
// for, and the console's text as the page shows it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_image.h"

namespace rw {

// The PC's bytes for a key as the browser names it (KeyboardEvent.key: "y", "Enter", "F1",
// "ArrowUp") with the modifier bits of pc_keys.h. Empty for a key the PC never had (a lone
// Shift, a dead key, a letter beyond ASCII): the game is not woken for it.
std::string PcKeyOfBrowserKey(std::string_view key, unsigned mods);

// The cue a command line plays: the name of the WAV file that is its last word before the
// redirection ("wplay horn.wav > /dev/null" plays "horn"). None unless the name is a plain cue
// name (small letters, digits, '-'), so nothing in a saved player command can name a file
// outside the page's own sounds.
std::optional<std::string> CueOfCommandLine(std::string_view line);

// The 25 rows as UTF-8, one a line, joined by line feeds: what the page shows and lets a
// reader select.
std::string ConsoleText(const ScreenImage& screen);

}  // namespace rw
