#pragma once
// The one way the sound scenes roll a number.

#include <cmath>

#include "shell/machine.h"

namespace rw {

// Take r and turn it into a whole number from 1 to n, all equally likely: INT(r x n) + 1.
inline int DrawFrom(int n) {
  return static_cast<int>(std::floor(Rnd() * static_cast<float>(n))) + 1;
}

}  // namespace rw
