// Placeholder until the scene is built.
#include "events/events.h"
#include "sound/sound.h"

namespace rw {
void SpeedingCheck() {}
void PoliceStop() {}
void RadarTrap() {}
void ConstructionZone() {}
}  // namespace rw
