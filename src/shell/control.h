#pragma once
// The two ways a scene leaves for good. The routines that never return end by throwing one of
// these; the program's start loop catches them, so driving for days never deepens the stack.

namespace rw {

// Run start-up again for another trip. After an accident the profit and ticket totals go to 0.
struct Restart {
  bool clearProfitAndTickets = false;
};

// The program is over: the terminal is given back and the process exits with this status.
struct ProgramEnd {
  int status = 0;
};

}  // namespace rw
