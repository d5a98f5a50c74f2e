#pragma once

namespace rw {

// The waypoint the odometer has reached: its name on row 4, its event, then the next one.
void PassWaypoint();

}  // namespace rw
