/*
 * Checks how the sound player's command is parsed, saved and read back. FirstItem runs on plain
 * strings, while SavePlayerFile and ReadPlayerFile go through the scripted host, whose files the
 * tests fill and inspect. Reading yields one item: what follows an unquoted comma or the line end
 * is dropped.
 */
#include "sound/player_file.h"

#include <gtest/gtest.h>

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
    // Empty and nullopt differ: a bare line end is an item of no characters, but four spaces with
    // no line end hold no item.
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
  // Shorter than the first command, so leftover bytes of the longer one would show.
  ASSERT_TRUE(SavePlayerFile("wplay"));
  EXPECT_EQ(ReadFile("rigwain.cfg"), "wplay\r\n") << "the old file was not replaced whole";
  EXPECT_EQ(ReadPlayerFile(), "wplay");
  EXPECT_EQ(host.files.size(), 1u) << "another file was written";
}

TEST_F(PlayerFileTest, MissingOrEmptyFileGivesNothingToRead) {
  EXPECT_EQ(ReadPlayerFile(), std::nullopt);
  WriteFile("rigwain.cfg", "");
  EXPECT_EQ(ReadPlayerFile(), std::nullopt);
}

TEST_F(PlayerFileTest, AFileThatCannotBeReplacedReportsIt) {
  // No earlier save exists, so nullopt below means the failed one left no readable command.
  host.unsavable.insert("rigwain.cfg");
  EXPECT_FALSE(SavePlayerFile("plany"));
  EXPECT_EQ(ReadPlayerFile(), std::nullopt);
}

TEST_F(PlayerFileTest, OnlyTheFirstLineOfAHugeFileIsRead) {
  // The 1,048,576 x's have no line end of their own; the item is still the eight characters before
  // the first CR.
  WriteFile("rigwain.cfg", "aplay -q\r\n" + std::string(1 << 20, 'x'));
  EXPECT_EQ(ReadPlayerFile(), "aplay -q");
}

}  // namespace
}  // namespace rw
