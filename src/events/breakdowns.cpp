// Placeholder until the scene is built.
#include "events/events.h"
#include "sound/sound.h"

namespace rw {
void FlatTire() {}
void RefrigerationFailure() {}
void RunOutOfFuel() {}
void BarrelDelivery() {}
void RefrigerationOffDamage() {}
float MilesPerGallon(int) { return 4.5f; }
}  // namespace rw
