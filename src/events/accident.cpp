// Placeholder until the scene is built.
#include "events/events.h"
#include "sound/sound.h"

namespace rw {
void Accident() { Farewell(); }
}  // namespace rw
