// The terminal host's side of the game's files: each name in the folder it belongs to, read
// and replaced with the care the game's files need (platform/files.h).

#include "platform/files.h"
#include "platform/game_folder.h"
#include "platform/terminal_host.h"

namespace rw {

std::optional<FileStart> TerminalHost::ReadGameFile(const std::string& name, std::size_t limit) {
  const std::string path = GameFilePath(TheGameFolders(), name);
  if (path.empty()) return std::nullopt;
  return ReadFileStart(path, limit);
}

bool TerminalHost::SaveGameFile(const std::string& name, std::string_view bytes) {
  const std::string path = GameFilePath(TheGameFolders(), name);
  if (path.empty()) return false;
  // The configuration folder may not be there yet on a player's first start.
  if (name == "rigwain.cfg" && !MakeSettingsFolder(TheGameFolders().settings)) return false;
  return ReplaceFile(path, bytes);
}

}  // namespace rw
