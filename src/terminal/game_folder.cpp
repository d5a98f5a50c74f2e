#include "terminal/game_folder.h"

#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

// Installed, the binary is in PREFIX/games, its data in PREFIX/share/games/rigwain and the
// stand-in players, which are programs for one machine, in PREFIX/lib/games/rigwain/players.
#ifndef RIGWAIN_DATA_FROM_BINARY
#define RIGWAIN_DATA_FROM_BINARY "../share/games/rigwain"
#endif
#ifndef RIGWAIN_PLAYERS_FROM_BINARY
#define RIGWAIN_PLAYERS_FROM_BINARY "../lib/games/rigwain/players"
#endif

namespace rw {
namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The first executable of that name on PATH, as the shell that started us found it. An empty
// entry is the current folder.
std::optional<std::string> SearchPath(const std::string& name, const std::string& path) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    const std::string folder = path.substr(start, end == std::string::npos ? end : end - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsExecutableFile(candidate)) return RealPath(candidate);
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

// The title tune is always among the cues the build makes, so a folder with it holds them all.
bool HoldsTheCues(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "ttl.wav", error);
}

// Where each user has a group of their own name with nobody else in it (the usual set-up, with
// a umask of 002), a folder that group may write to is still the user's alone.
bool IsThePlayersPrivateGroup(gid_t group) {
  const passwd* account = getpwuid(geteuid());
  const struct group* entry = getgrgid(group);
  return account && entry && group == getegid() && entry->gr_mem && !entry->gr_mem[0] &&
         std::string(entry->gr_name) == account->pw_name;
}

// A folder the player may keep a command in: their own, and nobody else may write to it, so
// nobody else can have put the command there either.
bool IsThePlayersOwn(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      access(folder.c_str(), W_OK) != 0 || (info.st_mode & S_IWOTH)) {
    return false;
  }
  return !(info.st_mode & S_IWGRP) || IsThePlayersPrivateGroup(info.st_gid);
}

// The player's configuration folder: XDG_CONFIG_HOME when it is an absolute path (a relative
// one is to be ignored), else .config in the home folder.
std::string ConfigurationFolder(const Surroundings& around) {
  if (IsAbsolute(around.xdgConfigHome)) return around.xdgConfigHome + "/rigwain";
  if (IsAbsolute(around.home)) return around.home + "/.config/rigwain";
  return {};
}

// Where the binary could not be found, the folder it was started from still holds the cues
// when the player started it there; the choice is kept at home all the same.
GameFolders Found(const Surroundings& around) {
  if (const std::optional<std::string> binary = FindBinary(around)) {
    return FoldersFor(*binary, around);
  }
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return {here.string(), ConfigurationFolder(around), (here / "players").string()};
}

GameFolders& Chosen() {
  static GameFolders folders = Found(OurSurroundings(""));
  return folders;
}

}  // namespace

Surroundings OurSurroundings(const char* argv0) {
  Surroundings around;
#if defined(__linux__) && !defined(RIGWAIN_POSIX_ONLY)
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) around.selfExe = self.string();
#endif
  around.argv0 = argv0 ? argv0 : "";
  around.path = Environment("PATH");
  around.xdgConfigHome = Environment("XDG_CONFIG_HOME");
  around.home = Environment("HOME");
  if (!IsAbsolute(around.home)) {
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_dir) {
      around.home = account->pw_dir;
    }
  }
  return around;
}

std::optional<std::string> FindBinary(const Surroundings& around) {
  // The kernel names a binary deleted since it started "... (deleted)": no folder of ours.
  if (IsAbsolute(around.selfExe) && IsExecutableFile(around.selfExe)) return around.selfExe;
  if (around.argv0.empty()) return std::nullopt;
  if (around.argv0.find('/') != std::string::npos) return RealPath(around.argv0);
  return SearchPath(around.argv0, around.path);
}

GameFolders FoldersFor(const std::string& binary, const Surroundings& around) {
  const fs::path beside = fs::path(binary).parent_path();
  const fs::path installed = (beside / RIGWAIN_DATA_FROM_BINARY).lexically_normal();
  GameFolders folders;
  // Installed data is the system's, root's included: the choice never goes there.
  if (!HoldsTheCues(beside) && HoldsTheCues(installed)) {
    folders.game = installed.string();
    folders.settings = ConfigurationFolder(around);
    folders.players = (beside / RIGWAIN_PLAYERS_FROM_BINARY).lexically_normal().string();
    return folders;
  }
  folders.game = beside.string();
  folders.settings = IsThePlayersOwn(folders.game) ? folders.game : ConfigurationFolder(around);
  folders.players = (beside / "players").string();
  return folders;
}

std::string GameFilePath(const GameFolders& folders, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  const std::string& folder = name == "rigwain.cfg" ? folders.settings : folders.game;
  if (folder.empty()) return {};
  return folder + "/" + name;
}

void EnterGameFolder(const char* argv0) {
  GameFolders folders = Found(OurSurroundings(argv0));
  // A cue's command line names its WAV file alone, and the player finds it here. Moving once,
  // at the start, works on every system and before every cue alike. A folder we cannot enter
  // leaves the cues to be looked for where we are.
  if (chdir(folders.game.c_str()) != 0) {
    std::error_code error;
    folders.game = fs::current_path(error).string();
  }
  Chosen() = std::move(folders);
}

const GameFolders& TheGameFolders() { return Chosen(); }

void PlayFrom(GameFolders folders) { Chosen() = std::move(folders); }

std::optional<FileStart> ReadGameFileIn(const GameFolders& folders, const std::string& name,
                                        std::size_t limit) {
  const std::string path = GameFilePath(folders, name);
  if (path.empty()) return std::nullopt;
  return ReadFileStart(path, limit);
}

bool SaveGameFileIn(const GameFolders& folders, const std::string& name, std::string_view bytes) {
  const std::string path = GameFilePath(folders, name);
  if (path.empty()) return false;
  // The configuration folder may not be there yet on a player's first start.
  if (name == "rigwain.cfg" && !MakeSettingsFolder(folders.settings)) return false;
  return ReplaceFile(path, bytes);
}

bool MakeSettingsFolder(const std::string& settings) {
  if (!IsAbsolute(settings)) return false;
  struct stat info {};
  if (stat(settings.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  // Each missing folder on the way is made private to the player, as the configuration
  // folder rules ask; a folder that is there already is left as it is.
  std::size_t at = 0;
  while (at != std::string::npos) {
    at = settings.find('/', at + 1);
    const std::string part = settings.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return stat(settings.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace rw
