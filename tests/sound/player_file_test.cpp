#include "sound/player_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted.h"

namespace rw {
namespace {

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
  EXPECT_FALSE(std::filesystem::exists(folder / "rigwain.cfg.new"));
  EXPECT_EQ(ReadPlayerFile(), std::nullopt);
}

}  // namespace
}  // namespace rw
