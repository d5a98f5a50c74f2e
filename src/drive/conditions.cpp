// Placeholder until the scene is built.
#include "drive/conditions.h"

#include "sound/sound.h"

namespace rw {
void UpdateFatigue() {}
void UpdateWeather() {}
}  // namespace rw
