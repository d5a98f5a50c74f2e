#pragma once
// One key at a time, and timed waits.

namespace rw {

// Wait for one key without echo; lower-case it into `keyText` and put the code of its last
// character in `keyCode`. Esc opens the quit prompt: n leaves `keyText` empty, y says farewell.
void GetKey();

// Wait `seconds` x `pauseScale` on the time-of-day clock. Reads no keys: they stay queued.
void Pause(float seconds);

// Show the console on the terminal before the program blocks.
void FlushScreen();

}  // namespace rw
