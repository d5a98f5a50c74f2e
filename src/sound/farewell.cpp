#include <array>

#include "shell/console.h"
#include "shell/control.h"
#include "shell/keys.h"
#include "sound/draw.h"
#include "sound/sound.h"

namespace rw {

void Farewell() {
  static constexpr std::array<const char*, 8> kPartingCue = {"",        "bap", "horn", "horn2",
                                                             "badcool", "pay", "bell", "getload"};
  // Two different parting sounds: the second is drawn again until it is not the first.
  int lastPlayed = 0;
  for (int cue = 0; cue < 2; ++cue) {
    int k = DrawFrom(7);
    while (k == lastPlayed) k = DrawFrom(7);
    lastPlayed = k;
    PlayCue(kPartingCue[k]);
  }
  PlayCue("ttl");
  // The last screen stays up; the cursor rests on row 23, just past a single space.
  Locate(23, 1);
  Print(" ");
  // Closing the channel is the same reset as opening it.
  OpenChannel();
  FlushScreen();
  throw ProgramEnd{0};
}

}  // namespace rw
