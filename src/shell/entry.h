#pragma once
// Typed answers: "? ", a line of up to 255 characters with Backspace, Esc and Enter, and
// "Redo from start" until the line reads as one number that fits the member.

#include <cstdint>
#include <string>
#include <string_view>

namespace rw {

inline constexpr int kMaxTypedLine = 255;

// Number entry at row R, column C into a whole-number member (fractions rounded half to even).
void EnterNumber(int row, int col, int16_t& member);
// Number entry at row R, column C into a single-precision member.
void EnterNumber(int row, int col, float& member);
// The same, taking only numbers from `lowest` to `highest`: anything beyond is an "Overflow",
// for a value the record could not carry on with.
void EnterNumber(int row, int col, float& member, double lowest, double highest);
// Text entry at row R, column C: the same prompt and line editing, taken as text.
void EnterText(int row, int col, std::string& member);

enum class EntryVerdict { kNumber, kNotANumber, kOverflow };
// How a typed line reads for a member that holds `lowest` to `highest`; a whole member's value
// is rounded first, halves to the even neighbour.
EntryVerdict ReadTypedNumber(const std::string& line, double lowest, double highest, bool whole,
                             double& value);

// Read a number the forgiving way: leading blanks skipped, stop at the first character that
// cannot continue the number, no digits gives 0.
double LeadingNumber(std::string_view text);

}  // namespace rw
