#pragma once
// One key at a time, key questions, and timed waits.

#include <functional>
#include <string_view>

namespace rw {

// Wait for one key without echo; lower-case it into `keyText` and put the code of its last
// character in `keyCode`. Esc opens the quit prompt: n leaves `keyText` empty, y says farewell.
void GetKey();

// The quit prompt alone: " Press y to leave this game or n not to" at row 22, column 10, until
// the key is y or n (kept in `quitAnswer`). y says farewell and never returns; n returns.
void QuitPrompt();

// True when `keyText` is one ordinary key among `keys` (given in lower case, as GetKey leaves
// them). An extended key is two characters and a declined quit prompt leaves none, so neither
// can answer a question.
bool KeyIsOneOf(std::string_view keys);

// A key question: write it, GetKey, and again until the key is one of `keys`. Returns the key.
char AskKey(std::string_view keys, const std::function<void()>& writeQuestion);

// Read keys until one of `keys`, writing nothing again. Returns the key.
char WaitForKey(std::string_view keys);

// Wait `seconds` x `pauseScale` on the time-of-day clock. Reads no keys: they stay queued.
void Pause(float seconds);

// Show the console on the terminal before the program blocks.
void FlushScreen();

}  // namespace rw
