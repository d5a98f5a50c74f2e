#include "sound/player_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/watchdog.h"
#include "shell/trip_state.h"
#include "sound/sound.h"
#include "support/scripted.h"

namespace rw {
namespace {

using testing::Ending;
using testing::GameTest;

TEST(FirstItemTest, ReadsOneItemTheWayTheFileWasWritten) {
  struct Case {
    std::string text;
    std::optional<std::string> item;
  };
  const Case cases[] = {
      {"playwav -b332255 -v30 -k\r\n", "playwav -b332255 -v30 -k"},
      {"wplay\n", "wplay"},
      {"wplay", "wplay"},
      {"   plany   \r\n", "plany"},
      {"\tplany\r\n", "plany"},
      {"aplay -q, -v\r\n", "aplay -q"},
      {"aplay -q   ,x\r\n", "aplay -q"},
      {"\"my player, loud\" more\r\n", "my player, loud"},
      {"  \"  spaced  \"\r\n", "  spaced  "},
      {"\"unclosed, quote\r\nnext line\"", "unclosed, quote"},
      {"first\r\nsecond\r\n", "first"},
      {"\r\n", ""},
      {"", std::nullopt},
      {"    ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstItem(c.text), c.item) << '"' << c.text << '"';
  }
}

class PlayerFileTest : public GameTest {};

TEST_F(PlayerFileTest, SavesExactlyTheCommandAndALineEnd) {
  ASSERT_TRUE(SavePlayerFile("playwav -b332255 -v30 -k"));
  EXPECT_EQ(ReadFile("rigwain.cfg"), "playwav -b332255 -v30 -k\r\n");
  ASSERT_TRUE(SavePlayerFile("wplay"));
  EXPECT_EQ(ReadFile("rigwain.cfg"), "wplay\r\n") << "the old file was not replaced whole";
  EXPECT_EQ(ReadPlayerFile(), "wplay");
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(PlayerFileTest, MissingOrEmptyFileGivesNothingToRead) {
  EXPECT_EQ(ReadPlayerFile(), std::nullopt);
  WriteFile("rigwain.cfg", "");
  EXPECT_EQ(ReadPlayerFile(), std::nullopt);
}

TEST_F(PlayerFileTest, AFileThatCannotBeReplacedReportsItAndLeavesNoDraft) {
  // A folder where the file should be: the new line cannot take its place.
  std::filesystem::create_directory(folder / "rigwain.cfg");
  EXPECT_FALSE(SavePlayerFile("plany"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1) << "a draft was left behind";
  EXPECT_EQ(ReadPlayerFile(), std::nullopt);
}

// Someone planted a link where a draft might go, and the file is gone: choosing a player
// must write our own file, never through the link.
TEST_F(PlayerFileTest, APlantedDraftLinkIsNeverWrittenThrough) {
  WriteFile("somefile", "not yours\n");
  std::filesystem::create_symlink("somefile", folder / "rigwain.cfg.new");
  host.Type("1y");
  ASSERT_EQ(Run([] { LoadSoundPlayer(); }), Ending::kReturned);
  EXPECT_EQ(state.soundPlayer, "wplay");
  EXPECT_EQ(ReadFile("somefile"), "not yours\n");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "rigwain.cfg"));
  EXPECT_EQ(ReadFile("rigwain.cfg"), "wplay\r\n");
  EXPECT_EQ(std::filesystem::read_symlink(folder / "rigwain.cfg.new"), "somefile");
}

// A FIFO would hold the game in its open for ever after the credit line; an endless device
// would fill its memory. Both are a file that cannot be read: the dialog runs, and its choice
// replaces the name with a file of our own.
TEST_F(PlayerFileTest, AFifoOrAnEndlessDeviceIsNoFileAndTheDialogRuns) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const char* device : {"fifo", "/dev/zero", "/dev/urandom"}) {
    std::filesystem::remove(folder / "rigwain.cfg");
    if (device == std::string("fifo")) {
      ASSERT_EQ(mkfifo("rigwain.cfg", 0600), 0);
    } else {
      std::filesystem::create_symlink(device, folder / "rigwain.cfg");
    }
    host.keys.clear();
    host.Type("2y");
    EXPECT_EXIT(
        {
          testing::StartWatchdog();
          const Ending ending = Run([] { LoadSoundPlayer(); });
          std::_Exit(ending == Ending::kReturned && state.soundPlayer == "plany" &&
                             std::filesystem::is_regular_file(folder / "rigwain.cfg") &&
                             ReadFile("rigwain.cfg") == "plany\r\n"
                         ? 0
                         : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << device;
  }
}

TEST_F(PlayerFileTest, OnlyTheFirstLineOfAHugeFileIsRead) {
  GTEST_FLAG_SET(death_test_style, "fast");
  WriteFile("rigwain.cfg", "aplay -q\r\n");
  std::filesystem::resize_file(folder / "rigwain.cfg", 8ull << 30);  // sparse: costs no disk
  EXPECT_EXIT(
      {
        testing::StartWatchdog();
        std::_Exit(ReadPlayerFile() == "aplay -q" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rw
