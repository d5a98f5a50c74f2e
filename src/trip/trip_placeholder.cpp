// Stand-ins until the trip setup lands; that work replaces this file.
#include "drive/hourly_loop.h"
#include "trip/routes.h"
#include "trip/setup.h"

namespace rw {
void LoadRouteTables() {}
void SetUpTrip() { HourlyLoop(); }
}  // namespace rw
