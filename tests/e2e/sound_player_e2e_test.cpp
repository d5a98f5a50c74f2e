// A sound player that misbehaves in every way a player can, in a real terminal: it talks on
// standard output and error, tries to read the keyboard, and puts the terminal back into
// cooked mode. The game must show none of it, lose no key, and still read single keys.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"

namespace rw::e2e {
namespace {

const char kQuestion[] = " Would you like to read the instructions ( Y or N )";
const char kQuitPrompt[] = " Press y to leave this game or n not to";

// Logs each cue it is given and talks on both outputs. Then it reads whatever its standard
// input gives, into stolen.txt, until half a second after the test has left a file "typed"
// (at most 20 seconds), and at last resets the terminal behind the game's back.
// clang-format off
const char kBadPlayer[] = R"sh(#!/bin/sh
echo "$*" >> cues.log
echo "NOISE ON STANDARD OUTPUT"
echo "NOISE ON STANDARD ERROR" >&2
: > reading
start=$(date +%s%N)
limit=20000000000
while now=$(date +%s%N); [ $((now - start)) -lt $limit ]; do
  if [ -e typed ] && [ $limit -eq 20000000000 ]; then limit=$((now - start + 500000000)); fi
  if IFS= read -r line; then printf '%s\n' "$line" >> stolen.txt; else sleep 0.02; fi
done
rm -f reading
stty sane < /dev/tty
echo "DONE $*" >> cues.log
)sh";
// clang-format on

bool FileHolds(const GameFolder& folder, const std::string& name, const std::string& text) {
  const auto bytes = folder.ReadFile(name);
  return bytes && bytes->find(text) != std::string::npos;
}

// What the folder holds, and the player's log, for a failure message.
std::string Listing(const GameFolder& folder) {
  std::string listing = "files:";
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    listing += " " + entry.path().filename().string();
  }
  return listing + "\ncues.log:\n" + folder.ReadFile("cues.log").value_or("(none)");
}

TEST(SoundPlayerInTerminal, ABadlyBehavedPlayerNeitherShowsNorStealsNorBreaksTheKeys) {
  RIGWAIN_REQUIRE_TMUX();
  GameFolder folder(RIGWAIN_BINARY);
  folder.WriteFile("bad_player", kBadPlayer);
  std::filesystem::permissions(folder.Path() / "bad_player", std::filesystem::perms::owner_all);
  folder.WriteFile("rigwain.cfg", "./bad_player\r\n");
  TmuxSession tmux("env LC_ALL=C.UTF-8 ./rigwain /D1; echo STATUS=$?; sleep 600",
                   folder.Path().string());

  // Esc while the title tune's player is busy reading its input.
  ASSERT_TRUE(TmuxSession::WaitUntil(
      [&] { return FileHolds(folder, "cues.log", "ttl.wav") && FileHolds(folder, "reading", ""); },
      30))
      << tmux.Screen() << Listing(folder);
  tmux.SendKeys({"Escape"});
  folder.WriteFile("typed", "");
  ASSERT_TRUE(
      TmuxSession::WaitUntil([&] { return FileHolds(folder, "cues.log", "DONE ttl.wav"); }, 10));

  // The key was kept for the game: the question comes, then the quit prompt it opens.
  ASSERT_TRUE(tmux.WaitForTextAt(22, 10, kQuitPrompt, 10)) << tmux.Screen();
  EXPECT_NE(tmux.Row(24).find(kQuestion), std::string::npos) << tmux.Screen();
  EXPECT_FALSE(folder.ReadFile("stolen.txt").has_value()) << "the player read the keyboard";
  EXPECT_EQ(tmux.Screen().find("NOISE"), std::string::npos) << tmux.Screen();

  // Raw mode is back after the player's stty: single keys act at once, without Enter. "n"
  // declines the quit, Esc opens it again, and "y" says farewell through the same player.
  tmux.Type("n");
  tmux.SendKeys({"Escape"});
  // Typed apart, as a player does: ESC and y in one read would be Alt-Y.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  tmux.Type("y");
  ASSERT_TRUE(tmux.WaitForText("STATUS=0", 30)) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("NOISE"), std::string::npos) << tmux.Screen();
  // The title tune, two parting cues and the title tune again, each played to its end.
  std::vector<std::string> started;
  std::istringstream log(folder.ReadFile("cues.log").value_or(""));
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("DONE ", 0) != 0) started.push_back(line);
  }
  ASSERT_EQ(started.size(), 4u) << folder.ReadFile("cues.log").value_or("");
  EXPECT_EQ(started.front(), "ttl.wav");
  EXPECT_EQ(started.back(), "ttl.wav");
}

}  // namespace
}  // namespace rw::e2e
