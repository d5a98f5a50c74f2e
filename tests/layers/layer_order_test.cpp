// The house keeps its order: data flows one way, from the top of the game down to the machine.
// A game folder of src/ includes only its own headers and those of folders after it in the
// order below; the game's folders never reach past the console into the machine; the one way
// up is the quit prompt's farewell, which the keys hand to the sound. Beside the game, the
// hosts (terminal/, browser/) and the replay stand side by side over the seam (platform/):
// none of them includes another or any of the game, and the seam includes none of them. Only
// the two mains, the terminal's (src/main.cpp) and the browser's, tie a host, the replay and
// the game together.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rw::testing {
namespace {

namespace fs = std::filesystem;

// From the top of the game to the console.
constexpr std::array<const char*, 8> kGameOrder = {"start",  "instructions", "trip",  "drive",
                                                   "events", "settlement",   "sound", "shell"};
// Side by side over the seam.
constexpr std::array<const char*, 3> kBesideTheGame = {"terminal", "browser", "replay"};
constexpr const char* kSeam = "platform";
// Where a host, the replay and the game meet.
constexpr std::array<const char*, 1> kMains = {"browser/browser_main.cpp"};

int GameDepth(const std::string& folder) {
  const auto found = std::find(kGameOrder.begin(), kGameOrder.end(), folder);
  return found == kGameOrder.end() ? -1 : static_cast<int>(found - kGameOrder.begin());
}

bool IsBesideTheGame(const std::string& folder) {
  return std::find(kBesideTheGame.begin(), kBesideTheGame.end(), folder) != kBesideTheGame.end();
}

bool IsMain(const std::string& file) {
  return std::find(kMains.begin(), kMains.end(), file) != kMains.end();
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Why `file` (a path under src/) may not include `header` (as written between the quotes), or
// nothing when it may.
std::string Objection(const std::string& file, const std::string& header) {
  const std::string from = FolderOf(file);
  const std::string to = header.find('/') == std::string::npos ? from : FolderOf(header);
  const std::string include = file + " includes " + header;
  const auto known = [](const std::string& folder) {
    return GameDepth(folder) >= 0 || IsBesideTheGame(folder) || folder == kSeam;
  };
  if (!known(from)) return include + ": " + from + "/ has no place in the house";
  if (!known(to)) return include + ": " + to + "/ has no place in the house";
  if (from == to || IsMain(file)) return "";
  // The quit prompt says farewell, and the farewell is the sound's.
  if (file == "shell/keys.cpp" && header == "sound/sound.h") return "";
  if (from == kSeam) return include + ": the seam knows nothing of the game or of any host";
  if (IsBesideTheGame(from)) {
    if (to == kSeam) return "";
    if (IsBesideTheGame(to)) return include + ": " + from + "/ and " + to + "/ stand side by side";
    return include + ": " + from + "/ stands beside the game, under none of it";
  }
  if (IsBesideTheGame(to)) return include + ": no game folder includes a host or the replay";
  if (to == kSeam) {
    if (from == "shell") return "";
    return include + ": the game sees the machine only through the console";
  }
  if (GameDepth(to) < GameDepth(from)) return include + ": " + to + "/ comes before " + from + "/";
  return "";
}

// The header of an `#include "..."` line, or nothing for any other line.
std::string QuotedHeader(const std::string& line) {
  constexpr std::string_view kInclude = "include";
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, kInclude.size(), kInclude) != 0) return "";
  at = line.find_first_not_of(" \t", at + kInclude.size());
  if (at == std::string::npos || line[at] != '"') return "";
  const size_t end = line.find('"', at + 1);
  if (end == std::string::npos) return "";
  return line.substr(at + 1, end - at - 1);
}

// The headers a file includes between quotes.
std::vector<std::string> QuotedIncludes(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> headers;
  for (std::string line; std::getline(in, line);) {
    const std::string header = QuotedHeader(line);
    if (!header.empty()) headers.push_back(header);
  }
  return headers;
}

TEST(LayerOrder, TheRuleRefusesAnIncludeThatRunsUpReachesPastTheConsoleOrCrossesBetweenHosts) {
  struct Case {
    const char* file;
    const char* header;
    bool allowed;
  } cases[] = {
      {"events/police.cpp", "events/events.h", true},
      {"events/police.cpp", "events.h", true},
      {"events/police.cpp", "settlement/settlement.h", true},
      {"start/startup.cpp", "trip/setup.h", true},
      {"drive/waypoint.cpp", "events/events.h", true},
      {"sound/farewell.cpp", "shell/console.h", true},
      {"shell/machine.h", "platform/host.h", true},
      {"platform/host.h", "platform/screen_image.h", true},
      {"terminal/render.cpp", "platform/screen_image.h", true},
      {"terminal/terminal_host.cpp", "terminal/signals.h", true},
      {"replay/replay_file.cpp", "platform/pc_keys.h", true},
      {"browser/browser_host.cpp", "platform/cue_name.h", true},
      {"browser/browser_main.cpp", "replay/replay_host.h", true},
      {"browser/browser_main.cpp", "start/startup.h", true},
      {"shell/keys.cpp", "sound/sound.h", true},
      {"events/police.cpp", "drive/waypoint.h", false},
      {"settlement/arrival.cpp", "events/events.h", false},
      {"trip/setup.cpp", "start/startup.h", false},
      {"shell/console.cpp", "sound/sound.h", false},
      {"shell/keys.cpp", "sound/player_file.h", false},
      {"terminal/render.cpp", "shell/console.h", false},
      {"platform/clock.cpp", "shell/console.h", false},
      {"sound/play_sound.cpp", "terminal/command.h", false},
      {"events/truck_stop.cpp", "platform/clock.h", false},
      {"shell/machine.h", "replay/replay_host.h", false},
      {"start/startup.cpp", "browser/browser_page.h", false},
      {"platform/host.h", "terminal/terminal_host.h", false},
      {"replay/replay_file.cpp", "terminal/key_decoder.h", false},
      {"terminal/options.cpp", "browser/browser_page.h", false},
      {"browser/browser_host.cpp", "replay/replay_host.h", false},
      {"replay/replay_host.cpp", "start/startup.h", false},
      {"drive/waypoint.cpp", "garage/tools.h", false},
      {"garage/tools.cpp", "shell/console.h", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Objection(c.file, c.header).empty(), c.allowed)
        << c.file << " -> " << c.header << ": " << Objection(c.file, c.header);
  }
}

TEST(LayerOrder, AQuotedIncludeIsReadHoweverItIsSpaced) {
  struct Case {
    const char* line;
    const char* header;
  } cases[] = {
      {"#include \"shell/console.h\"", "shell/console.h"},
      {"  #  include  \"events/events.h\"  // why", "events/events.h"},
      {"#include\"trip/setup.h\"", "trip/setup.h"},
      {"\t#include \"events.h\"", "events.h"},
      {"#include <string>", ""},
      {"// #include \"start/startup.h\"", ""},
      {"#include \"unclosed.h", ""},
      {"#pragma once", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedHeader(c.line), c.header) << c.line;
}

TEST(LayerOrder, EveryIncludeInTheSourcesRunsDownTheOrder) {
  const fs::path sources = fs::path(RIGWAIN_SOURCE_DIR) / "src";
  std::vector<std::string> objections;
  std::map<std::string, int> includesByFolder;
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    if (!entry.is_regular_file()) continue;
    const std::string file = entry.path().lexically_relative(sources).generic_string();
    if (file.find('/') == std::string::npos)
      continue;  // main.cpp ties a host, the replay and the game
    for (const std::string& header : QuotedIncludes(entry.path())) {
      ++includesByFolder[FolderOf(file)];
      const std::string objection = Objection(file, header);
      if (!objection.empty()) objections.push_back(objection);
    }
  }
  for (const std::string& objection : objections) ADD_FAILURE() << objection;
  // The walk found the house: every folder of it, each with its includes.
  for (const char* folder : kGameOrder) EXPECT_GT(includesByFolder[folder], 0) << folder;
  for (const char* folder : kBesideTheGame) EXPECT_GT(includesByFolder[folder], 0) << folder;
  EXPECT_GT(includesByFolder[kSeam], 0) << kSeam;
}

}  // namespace
}  // namespace rw::testing
