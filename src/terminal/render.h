#pragma once
// How the screen image becomes bytes for a terminal. Pure functions, so the diff can be tested
// and measured without a terminal: what the terminal shows now and what it should show go in,
// the escape sequences and characters that get it there come out.

#include <string>

#include "platform/screen_image.h"

namespace rw {

// What the terminal can show: UTF-8, or plain ASCII with stand-ins for the box drawing.
enum class Glyphs { kUtf8, kAscii };

// The bytes that show one cell. Never a control character, and always one column wide, so no
// text can move the cursor or break the layout.
std::string CellGlyph(char32_t c, Glyphs glyphs);

// The bytes that turn a terminal showing `shown` (its cursor left at shown's cursor place,
// visible as shown says) into one showing `wanted`, as few as can be found: only cells that
// differ are drawn, a line's tail is erased where the line stays blank to its end, the whole
// screen where that is shorter, and the cursor goes the shortest way. A visible cursor is
// hidden only while it would be seen jumping about, so a typed key's echo is the key alone.
// Empty when nothing changed.
std::string RenderDiff(const ScreenImage& wanted, const ScreenImage& shown, Glyphs glyphs);

// The bytes that draw `wanted` on a terminal in an unknown state: attributes reset, screen
// cleared, every non-blank cell sent, the cursor placed.
std::string RenderFull(const ScreenImage& wanted, Glyphs glyphs);

// The whole screen when the window is too small for the game: one line asking for more room.
std::string RenderTooSmall();

inline constexpr const char* kTooSmallText =
    "Please make this window at least 80 columns by 25 rows.";

}  // namespace rw
