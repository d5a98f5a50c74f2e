// Rigwain in a web page: the same game over the browser host.

#include "platform/browser_host.h"
#include "shell/machine.h"
#include "start/startup.h"

int main() {
  static rw::BrowserHost host;
  static rw::XorshiftRandom random;
  rw::UseHost(host);
  rw::UseRandom(random);
  host.AwaitStart();
  rw::RunGame();
  host.ShowGameOver();
  return 0;
}
