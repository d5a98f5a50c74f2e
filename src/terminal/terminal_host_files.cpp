// The terminal host's side of the game's files: each name in the folder this process plays
// from gives it.

#include "terminal/game_folder.h"
#include "terminal/terminal_host.h"

namespace rw {

std::optional<FileStart> TerminalHost::ReadGameFile(const std::string& name, std::size_t limit) {
  return ReadGameFileIn(TheGameFolders(), name, limit);
}

bool TerminalHost::SaveGameFile(const std::string& name, std::string_view bytes) {
  return SaveGameFileIn(TheGameFolders(), name, bytes);
}

}  // namespace rw
