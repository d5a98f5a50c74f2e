#pragma once

namespace rw {

// The drive, hour by hour, from the asking phase on. It never returns.
[[noreturn]] void HourlyLoop();

}  // namespace rw
