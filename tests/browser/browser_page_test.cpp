/*
 * Checks the two translations between the browser page and the game: a key name with modifier bits
 * becomes the bytes a PC keyboard would give, and a screen image becomes plain text. Each test
 * calls its function directly and shares no state with the other.
 */
#include "browser/browser_page.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"

namespace rw {
namespace {

struct BrowserKeyCase {
  const char* key;
  unsigned mods;
  // Held as a std::string because an extended key begins with a zero byte, which would end a C
  // string; F1 is zero then ';', built with an explicit length of 2.
  std::string bytes;
};

TEST(BrowserPage, KeysReachTheGameAsThePcGaveThem) {
  const BrowserKeyCase cases[] = {
      {"y", 0, "y"},
      {"Y", mod::kShift, "Y"},
      {"7", 0, "7"},
      {" ", 0, " "},
      {";", 0, ";"},
      {"Enter", 0, "\r"},
      {"Enter", mod::kShift, "\r"},
      {"Backspace", 0, "\b"},
      {"Escape", 0, "\x1b"},
      {"F1", 0, std::string("\0;", 2)},
      {"F3", 0, std::string("\0=", 2)},
      {"F10", 0, std::string("\0D", 2)},
      {"F1", mod::kShift, ExtendedKey(84)},
      {"ArrowUp", 0, ExtendedKey(72)},
      {"ArrowLeft", 0, ExtendedKey(75)},
      {"PageDown", 0, ExtendedKey(81)},
      {"Delete", 0, ExtendedKey(83)},
      // Alt with a key is one extended key that no question takes, never the key itself.
      {"y", mod::kAlt, ExtendedKey(21)},
      {"Y", mod::kAlt | mod::kShift, ExtendedKey(21)},
      {"n", mod::kAlt, ExtendedKey(49)},
      {"1", mod::kAlt, ExtendedKey(120)},
      {"Enter", mod::kAlt, ExtendedKey(28)},
      {"Escape", mod::kAlt, ExtendedKey(1)},
      {"Backspace", mod::kAlt, ExtendedKey(14)},
      {"F1", mod::kAlt, ExtendedKey(104)},
      // Keys the PC keyboard did not have wake nothing.
      {"Shift", mod::kShift, ""},
      {"Alt", mod::kAlt, ""},
      {"Dead", 0, ""},
      {"Unidentified", 0, ""},
      {"\xc3\xa9", 0, ""},  // é
      {"", 0, ""},
  };
  for (const BrowserKeyCase& c : cases) {
    EXPECT_EQ(PcKeyOfBrowserKey(c.key, c.mods), c.bytes) << c.key << " with " << c.mods;
  }
}

TEST(BrowserPage, TheConsoleTextIsTwentyFiveRowsOfEightyCharacters) {
  ScreenImage screen;
  screen.cells[0][0] = U'\u2554';
  screen.cells[0][79] = U'\u2557';
  screen.cells[24][0] = U'x';
  const std::string text = ConsoleText(screen);
  // Each corner takes three bytes in UTF-8, so this row is 3 + 78 + 3 = 84 bytes for 80
  // characters.
  const std::string box = "\xe2\x95\x94" + std::string(78, ' ') + "\xe2\x95\x97";
  EXPECT_EQ(text.substr(0, box.size() + 1), box + "\n");
  // The last row is plain ASCII, so 80 bytes back from the end is its start; a trailing newline
  // would shift this and fail.
  EXPECT_EQ(text.substr(text.size() - 80), "x" + std::string(79, ' '));
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 24u);
}

}  // namespace
}  // namespace rw
