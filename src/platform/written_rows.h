#pragma once
// What the game wrote since it last waited, for the players who follow the game line by line
// rather than by looking at the whole screen: the plain mode prints it, the page's live region
// reads it out. Both hosts give it every screen image they are presented with, which the game
// does each time it waits (for a key, a pause or a cue).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_image.h"

namespace rw {

struct WrittenSinceWait {
  // The rows the game wrote, top to bottom, each whole (what the row shows, not just what was
  // written into it) with its trailing blanks dropped. Rows left blank, and rows of nothing
  // but box lines (a frame's top or bottom: no word in them), are not among them.
  std::vector<std::string> rows;
  std::vector<int> rowNumbers;  // where each of them is, 1 to 25
  // The keys echoed by a number entry meanwhile ('\b' takes one back, '\r' ends the line):
  // they are said as keys, not as the row they land in, so the question is not read again.
  std::string typed;
};

class WrittenRows {
 public:
  // What `screen` holds that the game wrote since the last image taken.
  WrittenSinceWait Take(const ScreenImage& screen);

 private:
  std::uint64_t seenWrites_ = 0;
  std::uint64_t seenTyped_ = 0;
};

}  // namespace rw
