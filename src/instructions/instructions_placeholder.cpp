// Stand-in until the instructions reader lands; that work replaces this file.
#include "instructions/instructions.h"

namespace rw {
void ShowInstructions() {}
}  // namespace rw
