/*
 * Announces the lost truck, then hands over to Farewell.
 */
#include "settlement/settlement.h"
#include "shell/console.h"
#include "shell/keys.h"
#include "sound/sound.h"

namespace rw {

void RepossessTheRig() {
  // Gives time to read the caller's bankruptcy line.
  Pause(4);
  PrintLine();
  PrintLine(" Your rig has been repossessed.");
  PrintLine();
  Pause(5);
  Farewell();
}

}  // namespace rw
