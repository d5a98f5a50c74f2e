// Stand-in until the title art lands; that work replaces this file.
#include "shell/console.h"
#include "shell/startup.h"

namespace rw {
void DrawTitle() {
  Locate(2, 37);
  PrintLine(" Rigwain");
}
}  // namespace rw
