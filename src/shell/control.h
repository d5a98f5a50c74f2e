#pragma once
// The two ways a scene leaves for good. The routines that never return end by throwing one of
// these; the program's start loop catches them, so driving for days never deepens the stack.

namespace rw {

// Run start-up again for another trip. After an accident the profit and ticket totals go to 0.
struct Restart {
  bool clearProfitAndTickets = false;
};
// Another trip after a delivery: the start loop keeps the trips, the profit and the tickets.
inline constexpr Restart kAnotherTrip{false};
// A new start after the wreck, which takes the money made so far and the driving record with it.
inline constexpr Restart kStartOver{true};

// The program is over: the terminal is given back and the process exits with this status.
struct ProgramEnd {
  int status = 0;
};

}  // namespace rw
