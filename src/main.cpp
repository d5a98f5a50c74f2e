// Rigwain: haul a load from Los Angeles to New York, one hour at a time.

#include <string>

#include "platform/terminal_host.h"
#include "shell/machine.h"
#include "start/startup.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  auto host = rw::TerminalHost::Open(tail);
  rw::XorshiftRandom random;
  rw::UseHost(*host);
  rw::UseRandom(random);
  const int status = rw::RunGame();
  host->Restore();
  return status;
}
