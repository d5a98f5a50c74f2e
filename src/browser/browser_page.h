#pragma once
// What the browser host must work out for itself, kept apart from the page so that the plain
// build tests it: the PC's bytes for a key the page saw, and the console's text as the page
// shows it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_image.h"

namespace rw {

// The PC's bytes for a key as the browser names it (KeyboardEvent.key: "y", "Enter", "F1",
// "ArrowUp") with the modifier bits of pc_keys.h. Empty for a key the PC never had (a lone
// Shift, a dead key, a letter beyond ASCII): the game is not woken for it.
std::string PcKeyOfBrowserKey(std::string_view key, unsigned mods);

// The 25 rows as UTF-8, one a line, joined by line feeds: what the page shows and lets a
// reader select.
std::string ConsoleText(const ScreenImage& screen);

}  // namespace rw
