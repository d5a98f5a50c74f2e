#pragma once

#include <string_view>

namespace rw {

// The pause multiplier set by "/D" anywhere in the command-line tail.
float DelayOption(std::string_view commandTail);
// Whether the tail names a pace at all ("/D" or "/d" anywhere in it).
bool NamesDelay(std::string_view commandTail);
// The generator's seed from "hh:mm:ss": hours weigh 120, not 3600.
float SeedFromTime(std::string_view hhmmss);
// The fixed text tables: weekdays, ordinals and the two money templates.
void FillFixedTables();
// Draw the framed title with its seven letters and the credit block.
void DrawTitle();
// Start-up from its first step: title, seed, tables, sound player, title cue, the instructions
// question, then the trip setup. It never returns.
[[noreturn]] void StartUp();

// The whole program: start-up again and again until the game ends. Returns the exit status.
int RunGame();

}  // namespace rw
