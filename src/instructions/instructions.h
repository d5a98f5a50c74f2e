#pragma once

namespace rw {

// The nine built-in pages, then "rigwain.txt", then the question whether to read them again.
void ShowInstructions();

}  // namespace rw
