// The house keeps its order: data flows one way, from the top of the game down to the machine.
// A folder of src/ includes only its own headers and those of folders after it in the order
// below; the game's folders never reach past the console into the platform; and the one way up
// is the quit prompt's farewell, which the keys hand to the sound.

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

// From the top of the game to the machine.
constexpr std::array<const char*, 9> kOrder = {
    "start", "instructions", "trip", "drive", "events", "settlement", "sound", "shell", "platform"};

// Only these two build the console and the machine under it; every other folder is the game.
bool IsGameFolder(const std::string& folder) { return folder != "shell" && folder != "platform"; }

int Depth(const std::string& folder) {
  const auto found = std::find(kOrder.begin(), kOrder.end(), folder);
  return found == kOrder.end() ? -1 : static_cast<int>(found - kOrder.begin());
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Why `file` (a path under src/) may not include `header` (as written between the quotes), or
// nothing when it may.
std::string Objection(const std::string& file, const std::string& header) {
  const std::string from = FolderOf(file);
  const std::string to = header.find('/') == std::string::npos ? from : FolderOf(header);
  const std::string include = file + " includes " + header;
  // The quit prompt says farewell, and the farewell is the sound's.
  if (file == "shell/keys.cpp" && header == "sound/sound.h") return "";
  if (Depth(from) < 0) return include + ": " + from + "/ has no place in the order";
  if (Depth(to) < 0) return include + ": " + to + "/ has no place in the order";
  if (Depth(to) < Depth(from)) return include + ": " + to + "/ comes before " + from + "/";
  if (to == "platform" && IsGameFolder(from)) {
    return include + ": the game sees the machine only through the console";
  }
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

TEST(LayerOrder, TheRuleRefusesAnIncludeThatRunsUpOrReachesPastTheConsole) {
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
      {"platform/render.cpp", "platform/screen_image.h", true},
      {"shell/keys.cpp", "sound/sound.h", true},
      {"events/police.cpp", "drive/waypoint.h", false},
      {"settlement/arrival.cpp", "events/events.h", false},
      {"trip/setup.cpp", "start/startup.h", false},
      {"shell/console.cpp", "sound/sound.h", false},
      {"shell/keys.cpp", "sound/player_file.h", false},
      {"platform/render.cpp", "shell/console.h", false},
      {"sound/play_sound.cpp", "platform/command.h", false},
      {"events/truck_stop.cpp", "platform/clock.h", false},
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
    if (file.find('/') == std::string::npos) continue;  // main.cpp ties the layers together
    for (const std::string& header : QuotedIncludes(entry.path())) {
      ++includesByFolder[FolderOf(file)];
      const std::string objection = Objection(file, header);
      if (!objection.empty()) objections.push_back(objection);
    }
  }
  for (const std::string& objection : objections) ADD_FAILURE() << objection;
  // The walk found the house: every folder of the order, each with its includes.
  for (const char* folder : kOrder) EXPECT_GT(includesByFolder[folder], 0) << folder;
}

}  // namespace
}  // namespace rw::testing
