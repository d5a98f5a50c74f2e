#pragma once

namespace rw {

// The terminal scene: cargo, weight, fuel, tires and route; then the hourly loop.
[[noreturn]] void SetUpTrip();

}  // namespace rw
