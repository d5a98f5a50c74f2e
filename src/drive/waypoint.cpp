// Placeholder until the scene is built.
#include "drive/waypoint.h"

#include "sound/sound.h"

namespace rw {
void PassWaypoint() {}
}  // namespace rw
