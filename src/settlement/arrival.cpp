// Placeholder until the scene is built.
#include "settlement/settlement.h"
#include "sound/sound.h"

namespace rw {
void ArriveInNewYork() { Farewell(); }
}  // namespace rw
