#include "shell/keys.h"

#include <cstdint>
#include <string>

#include "shell/console.h"
#include "shell/machine.h"
#include "shell/trip_state.h"
#include "sound/sound.h"

namespace rw {
namespace {

constexpr double kSecondsPerDay = 86400.0;

std::string ReadOneKey() {
  FlushScreen();
  std::string key;
  // The host blocks until a key is there; an empty answer is simply asked again.
  while (key.empty()) key = TheHost().ReadKey();
  return key;
}

// Only an ordinary key is lower-cased: an extended key's second byte is a scan code, and Up (72)
// must not turn into "h".
std::string LowerCase(std::string key) {
  if (key.size() != 1) return key;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

void FlushScreen() { TheHost().Present(Screen()); }

void GetKey() {
  state.keyText = LowerCase(ReadOneKey());
  state.keyCode = static_cast<uint8_t>(state.keyText.back());
  if (state.keyCode != 27) return;
  QuitPrompt();
  // An empty key is no answer to any question, so the caller simply asks again.
  state.keyText.clear();
}

void QuitPrompt() {
  for (;;) {
    Locate(22, 10);
    Print(" Press y to leave this game or n not to");
    state.quitAnswer = LowerCase(ReadOneKey());
    if (state.quitAnswer == "n") return;
    if (state.quitAnswer == "y") Farewell();
  }
}

bool KeyIsOneOf(std::string_view keys) {
  return state.keyText.size() == 1 && state.keyText[0] != '\0' &&
         keys.find(state.keyText[0]) != std::string_view::npos;
}

char AskKey(std::string_view keys, const std::function<void()>& writeQuestion) {
  do {
    writeQuestion();
    GetKey();
  } while (!KeyIsOneOf(keys));
  return state.keyText[0];
}

char WaitForKey(std::string_view keys) {
  do {
    GetKey();
  } while (!KeyIsOneOf(keys));
  return state.keyText[0];
}

void Pause(float seconds) {
  state.pauseSeconds = seconds;
  FlushScreen();
  Host& host = TheHost();
  double last = host.SecondsSinceMidnight();
  state.pauseDeadline = state.pauseSeconds * state.pauseScale + static_cast<float>(last);
  // Readings taken after the clock went back to 0 at midnight count a day of seconds more, so
  // a wait across midnight still lasts its span.
  double days = 0;
  for (;;) {
    const double reading = host.SecondsSinceMidnight();
    if (reading < last) days += kSecondsPerDay;
    last = reading;
    const double now = reading + days;
    if (now > state.pauseDeadline) return;
    // Sleep, rather than spin on the clock, to just past the deadline.
    host.Wait(state.pauseDeadline - now + 0.0005);
  }
}

}  // namespace rw
