#pragma once
// Where the game's own files are, wherever it is started from. The binary finds itself (its
// real path, links resolved) and plays from its own folder when that folder holds the cues (a
// build folder, an unpacked folder), else from the data folder of the prefix it is installed
// under. The player's choice of sound player is kept beside the game only when that folder is
// the player's own; else in the player's configuration folder. The folder the game is merely
// started from never counts: a rigwain.cfg found there holds a command someone else may have
// planted.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_start.h"

namespace rw {

struct GameFolders {
  std::string game;      // the cues and rigwain.txt
  std::string settings;  // where rigwain.cfg lives; empty when there is nowhere to keep it
  std::string players;   // the stand-in players: programs, so installed apart from the data
};

// What the folders are found from: the process's environment and accounts, passed in so the
// rules can be tried on any machine.
struct Surroundings {
  std::string selfExe;        // the running binary as the kernel names it ("" where unknown)
  std::string argv0;          // the name the binary was started by
  std::string path;           // PATH
  std::string xdgConfigHome;  // XDG_CONFIG_HOME
  std::string home;           // HOME, or the account's home folder
};

// This process's surroundings.
Surroundings OurSurroundings(const char* argv0);

// The binary's real path: the kernel's word where it has one, else argv[0] (a path when it has
// a slash, else the first executable of that name on PATH), links resolved. None when it
// cannot be found.
std::optional<std::string> FindBinary(const Surroundings& around);

// The game's folders for a binary at `binary` (a real path).
GameFolders FoldersFor(const std::string& binary, const Surroundings& around);

// Where one of the game's files lives: "rigwain.cfg" in the settings folder, any other name in
// the game's folder. Empty when the name has no place (no settings folder, or not a plain
// name).
std::string GameFilePath(const GameFolders& folders, const std::string& name);

// The folders this process plays from: found once from argv[0] and the environment, the
// working folder moved to the game's folder so every cue's WAV name means the game's own
// file. Before it is called, the folder of the binary.
void EnterGameFolder(const char* argv0);
const GameFolders& TheGameFolders();
// Play from the given folders without moving (tests choose their own).
void PlayFrom(GameFolders folders);

// Read or replace one of the game's files where `folders` put it, with the care of
// platform/files.h; saving rigwain.cfg first makes its folder when it is missing.
std::optional<FileStart> ReadGameFileIn(const GameFolders& folders, const std::string& name,
                                        std::size_t limit);
bool SaveGameFileIn(const GameFolders& folders, const std::string& name, std::string_view bytes);

// Make the settings folder (and its parent, as the configuration folder rules say) private to
// the player when it is missing. False when it cannot be made.
bool MakeSettingsFolder(const std::string& settings);

}  // namespace rw
