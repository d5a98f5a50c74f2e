#include "drive/hourly_loop.h"

#include "sound/sound.h"

namespace rw {

// The road itself is not built yet: the trip that has been set up ends the way every game
// ends, with the farewell, rather than pretending to drive.
void HourlyLoop() { Farewell(); }

}  // namespace rw
