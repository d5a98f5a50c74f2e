#pragma once

namespace rw {

// Fill the route tables from the built-in data, always from the first block.
void LoadRouteTables();

}  // namespace rw
