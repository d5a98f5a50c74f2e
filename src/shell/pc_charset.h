#pragma once
// The PC character set: what each byte shows on the screen.

#include <cstdint>

namespace rw {

// The character a PC byte shows: the box-drawing and accented letters of the upper half, and
// the little symbols the screen shows for control bytes.
char32_t PcGlyph(uint8_t byte);

}  // namespace rw
