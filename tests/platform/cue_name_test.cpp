// The cue a player's command line names, and nothing a saved command could point elsewhere.

#include "platform/cue_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rw {
namespace {

TEST(CueName, EveryOfferedPlayerPlaysTheCueItsLineNames) {
  const struct {
    const char* line;
    std::optional<std::string> cue;
  } cases[] = {
      {"wplay horn.wav > /dev/null", "horn"},
      {"plany gas-can.wav > /dev/null", "gas-can"},
      {"playwav -b332255 -v30 -k rnghorn1.wav > /dev/null", "rnghorn1"},
      {" ttl.wav > /dev/null", "ttl"},  // quit before any player was picked
      {"aplay -q   b19a.wav", "b19a"},
      {"wplay horn.wav>nul", "horn"},
      // Nothing a saved command says can reach a file outside the page's sounds.
      {"wplay ../index.html.wav > /dev/null", std::nullopt},
      {"wplay sounds/horn.wav > /dev/null", std::nullopt},
      {"wplay %2e%2e.wav > /dev/null", std::nullopt},
      {"wplay HORN.wav > /dev/null", std::nullopt},
      {"wplay .wav > /dev/null", std::nullopt},
      {"wplay horn > /dev/null", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CueOfCommandLine(c.line), c.cue) << c.line;
}

}  // namespace
}  // namespace rw
