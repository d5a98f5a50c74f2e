// Shows every key the terminal host reads, as the game gets it: "0 59" is F1, "27" is Esc.
// The terminal tests type keys at it and read the codes back; q ends it.

#include <string>

#include "terminal/terminal_host.h"

namespace {

void Put(rw::ScreenImage& screen, int row, const std::string& text) {
  screen.cells[row - 1].fill(U' ');
  for (size_t i = 0; i < text.size() && i < rw::kCols; ++i) {
    screen.cells[row - 1][i] = static_cast<unsigned char>(text[i]);
  }
}

std::string Codes(const std::string& key) {
  std::string text;
  for (unsigned char c : key) text += (text.empty() ? "" : " ") + std::to_string(c);
  return text;
}

}  // namespace

int main() {
  auto host = rw::TerminalHost::Open("");
  rw::ScreenImage screen;
  Put(screen, 1, "Key echo: press keys, q to quit");
  screen.cursorVisible = true;
  int row = 3;
  for (;;) {
    screen.cursorRow = row;
    host->Present(screen);
    const std::string key = host->ReadKey();
    if (key == "q") break;
    Put(screen, row, "key " + Codes(key));
    row = row < rw::kRows ? row + 1 : 3;
  }
  host->Restore();
  return 0;
}
