// Where the game plays from: its own folder or its prefix's data, found from the binary, and
// the player's choice kept where only the player can have written it.

#include "terminal/game_folder.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rw {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and makes it the current one, so relative paths and
// empty PATH entries resolve inside it. The name joins the process id and the test's name, so test
// runs side by side do not share files.
class GameFolderTest : public ::testing::Test {
 protected:
  fs::path root;
  fs::path previous;

  void SetUp() override {
    previous = fs::current_path();
    root = fs::temp_directory_path() /
           ("rigwain-game-folder-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    fs::current_path(root);
  }
  void TearDown() override {
    // Step out first: once the folder is gone, asking for the current path fails, and the next
    // test's SetUp begins by asking for it.
    fs::current_path(previous);
    fs::remove_all(root);
  }

  // A file (made with its folders), executable when asked.
  fs::path Plant(const fs::path& path, const std::string& bytes = "", bool executable = false) {
    // The path must be relative: joining an absolute one to root would discard root and write
    // outside the test's folder.
    const fs::path full = root / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    if (executable) fs::permissions(full, fs::perms::owner_all);
    return full;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  Surroundings Around() const {
    Surroundings around;
    around.home = (root / "home").string();
    return around;
  }
};

TEST_F(GameFolderTest, TheBinaryIsFoundFromTheKernelOrFromArgvZeroAndPath) {
  const std::string game = Plant("unpacked/rigwain", "", true).string();
  // Stands before the links folder on the PATH of the bare-name case, so a search that checked the
  // name alone would stop here with the wrong file.
  Plant("bin/rigwain", "not executable");
  fs::create_directories(root / "links");
  fs::create_symlink(game, root / "links/rigwain");
  struct Case {
    const char* name;
    std::string selfExe, argv0, path;
    std::optional<std::string> binary;
  } cases[] = {
      {"the kernel's word wins", game, "elsewhere/rigwain", "", game},
      {"a path, relative to where we started", "", "./unpacked/rigwain", "", game},
      {"a link is followed to the real binary", "", (root / "links/rigwain").string(), "", game},
      {"a bare name: the first executable on PATH", "", "rigwain",
       (root / "nowhere").string() + ":" + (root / "bin").string() + ":" +
           (root / "links").string(),
       game},
      {"an empty PATH entry is the current folder", "", "rigwain", ":/nonexistent", std::nullopt},
      {"nowhere on PATH", "", "rigwain", "/nonexistent", std::nullopt},
      {"no name at all", "", "", "", std::nullopt},
      {"a deleted binary's name", game + " (deleted)", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    Surroundings around = Around();
    around.selfExe = c.selfExe;
    around.argv0 = c.argv0;
    around.path = c.path;
    EXPECT_EQ(FindBinary(around), c.binary) << c.name;
  }
  // From root the empty entry found nothing, because root holds no rigwain directly. Here the
  // empty entry after the colon in "/nonexistent:" means unpacked, so the bare name gives the full
  // path of the binary.
  fs::current_path(root / "unpacked");
  Surroundings around = Around();
  around.argv0 = "rigwain";
  around.path = "/nonexistent:";
  EXPECT_EQ(FindBinary(around), game) << "an empty PATH entry is the current folder";
}

TEST_F(GameFolderTest, AnUnpackedFolderIsTheGamesAndItsOwnersChoiceStaysInIt) {
  const fs::path folder = Plant("build/game/rigwain", "", true).parent_path();
  Plant("build/game/ttl.wav");
  // Set outright, because the mode a new folder gets depends on the umask, and a group-writable
  // one could change the answer below.
  fs::permissions(folder, fs::perms(0755));
  const GameFolders folders = FoldersFor((folder / "rigwain").string(), Around());
  EXPECT_EQ(folders.game, folder.string());
  EXPECT_EQ(folders.settings, folder.string());
  EXPECT_EQ(folders.players, (folder / "players").string());

  // Others may write here, so anyone may have left a command: the choice is kept at home.
  const std::string atHome = (root / "home/.config/rigwain").string();
  // 0757 opens the folder to others but not to its group, so the change of place comes from the
  // others' bit alone.
  fs::permissions(folder, fs::perms(0757));
  EXPECT_EQ(FoldersFor((folder / "rigwain").string(), Around()).settings, atHome);

  // A group may write here: only a group that is the player's alone (root's own group, or a
  // user's private group) keeps the choice beside the game. Only root can hand the folder to
  // another group.
  if (geteuid() != 0) GTEST_SKIP() << "the group cases need root";
  fs::permissions(folder, fs::perms(0775));
  EXPECT_EQ(FoldersFor((folder / "rigwain").string(), Around()).settings, folder.string());
  const group* shared = getgrnam("users");
  ASSERT_NE(shared, nullptr);
  // Owner and mode stay as they were (root, 0775); the group is the one thing that differs from
  // the check before, so it alone moves the choice home.
  ASSERT_EQ(chown(folder.c_str(), 0, shared->gr_gid), 0);
  EXPECT_EQ(FoldersFor((folder / "rigwain").string(), Around()).settings, atHome);
}

TEST_F(GameFolderTest, InstalledTheDataIsThePrefixsAndTheChoiceIsThePlayersOwn) {
  Plant("usr/games/rigwain", "", true);
  Plant("usr/share/games/rigwain/ttl.wav");
  // Even where the player owns it all (root and /usr): the system's data stays the system's.
  const GameFolders folders = FoldersFor((root / "usr/games/rigwain").string(), Around());
  EXPECT_EQ(folders.game, (root / "usr/share/games/rigwain").string());
  EXPECT_EQ(folders.settings, (root / "home/.config/rigwain").string());
  EXPECT_EQ(folders.players, (root / "usr/lib/games/rigwain/players").string());
}

TEST_F(GameFolderTest, ABinaryAloneStillPlaysFromItsOwnFolder) {
  // No ttl.wav lies beside this binary and no share/games folder was made for it, so the answer
  // must be the fallback: the binary's own folder.
  const fs::path folder = Plant("copy/rigwain", "", true).parent_path();
  fs::permissions(folder, fs::perms(0700));
  EXPECT_EQ(FoldersFor((folder / "rigwain").string(), Around()).game, folder.string());
}

TEST_F(GameFolderTest, TheConfigurationFolderFollowsTheXdgRules) {
  struct Case {
    // An empty settings means there is no place for the choice. A relative path counts as not set:
    // "relative/config" falls back to HOME, and a relative HOME leaves nothing to fall back to.
    std::string xdg, home, settings;
  } cases[] = {
      {"/config/here", "/home/driver", "/config/here/rigwain"},
      {"", "/home/driver", "/home/driver/.config/rigwain"},
      {"relative/config", "/home/driver", "/home/driver/.config/rigwain"},
      {"", "", ""},
      {"", "relative/home", ""},
  };
  Plant("usr/games/rigwain", "", true);
  Plant("usr/share/games/rigwain/ttl.wav");
  for (const Case& c : cases) {
    Surroundings around;
    around.xdgConfigHome = c.xdg;
    around.home = c.home;
    EXPECT_EQ(FoldersFor((root / "usr/games/rigwain").string(), around).settings, c.settings)
        << "XDG_CONFIG_HOME=" << c.xdg << " HOME=" << c.home;
  }
}

TEST_F(GameFolderTest, EachFileHasItsPlaceAndNoOtherNameLeavesIt) {
  const GameFolders folders{"/usr/share/games/rigwain", "/home/driver/.config/rigwain", ""};
  EXPECT_EQ(GameFilePath(folders, "rigwain.cfg"), "/home/driver/.config/rigwain/rigwain.cfg");
  EXPECT_EQ(GameFilePath(folders, "rigwain.txt"), "/usr/share/games/rigwain/rigwain.txt");
  // A name must be a single plain component: one that is empty, a dot name or has a slash gives an
  // empty path, so it cannot lead out of the two folders.
  for (const char* name : {"", ".", "..", "../rigwain.cfg", "/etc/passwd", "a/b"}) {
    EXPECT_EQ(GameFilePath(folders, name), "") << name;
  }
  EXPECT_EQ(GameFilePath({"/game", "", ""}, "rigwain.cfg"), "") << "nowhere to keep the choice";
}

// The first save makes the configuration folders, private to the player; the next start reads
// the choice back from there, never from the folder the game was started in.
TEST_F(GameFolderTest, TheChoiceIsSavedInAPrivateFolderAndReadBackFromThere) {
  const GameFolders folders{(root / "data").string(), (root / "home/.config/rigwain").string(), ""};
  fs::create_directories(root / "home");
  Plant("data/rigwain.txt", "notes\r\n");
  Plant("rigwain.cfg", "touch planted\r\n");  // in the starting folder
  // The file of the same name in the current folder must not be picked up, so there is no choice
  // yet.
  EXPECT_EQ(ReadGameFileIn(folders, "rigwain.cfg", 4096), std::nullopt);

  ASSERT_TRUE(SaveGameFileIn(folders, "rigwain.cfg", "plany\r\n"));
  EXPECT_EQ(Read(root / "home/.config/rigwain/rigwain.cfg"), "plany\r\n");
  for (const char* made : {"home/.config", "home/.config/rigwain"}) {
    struct stat info {};
    ASSERT_EQ(stat((root / made).c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  const std::optional<FileStart> saved = ReadGameFileIn(folders, "rigwain.cfg", 4096);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->bytes, "plany\r\n");
  // A limit below the file's size gives its first bytes and sets cut: 3 of the 7 bytes of
  // "notes\r\n" are "not".
  const std::optional<FileStart> notes = ReadGameFileIn(folders, "rigwain.txt", 3);
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->bytes, "not");
  EXPECT_TRUE(notes->cut);
  EXPECT_EQ(Read(root / "rigwain.cfg"), "touch planted\r\n");
}

TEST_F(GameFolderTest, AChoiceWithNowhereToGoIsNotSaved) {
  // A regular file in the place of .config makes creating the folder below it fail, even for root.
  Plant("home/.config", "a file where the folder should be");
  EXPECT_FALSE(
      SaveGameFileIn({(root / "data").string(), (root / "home/.config/rigwain").string(), ""},
                     "rigwain.cfg", "plany\r\n"));
  // With no settings path the save must refuse instead of writing into the data folder or the
  // current one.
  EXPECT_FALSE(SaveGameFileIn({(root / "data").string(), "", ""}, "rigwain.cfg", "plany\r\n"));
}

}  // namespace
}  // namespace rw
