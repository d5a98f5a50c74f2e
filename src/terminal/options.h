#pragma once
// The terminal game's command line: the usage it prints and what its options ask for.

#include <string>

namespace rw {

// What --help prints.
extern const char* const kUsage;

struct Options {
  std::string tail;  // what the game reads its /D from: every word that is not ours
  const char* record = nullptr;
  const char* replay = nullptr;
  bool plain = false;   // --plain: the game as lines of text (TERM=dumb chooses it too)
  std::string refused;  // why the line cannot be played, when it cannot
};

// The options of argv (--help and --version are answered before these are read).
Options ReadOptions(int argc, char** argv);

}  // namespace rw
