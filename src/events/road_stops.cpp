// Placeholder until the scene is built.
#include "events/events.h"
#include "sound/sound.h"

namespace rw {
void TollBooth() {}
void WeighStation() {}
void RockSlide() {}
}  // namespace rw
