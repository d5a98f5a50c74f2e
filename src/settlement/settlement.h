#pragma once

namespace rw {

// New York: the warehouse, the trip's money, and another trip or the end. It never returns.
[[noreturn]] void ArriveInNewYork();

// The rig is taken away (bankrupt, or the licence revoked): the last lines, then the
// farewell. It never returns.
[[noreturn]] void RepossessTheRig();

}  // namespace rw
