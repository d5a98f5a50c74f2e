#include "platform/cue_name.h"

namespace rw {
namespace {

bool IsCueNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// The words of a line, split at blanks.
std::string_view LastWordBefore(std::string_view line, std::size_t end) {
  while (end > 0 && line[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && line[start - 1] != ' ') --start;
  return line.substr(start, end - start);
}

}  // namespace

std::optional<std::string> CueOfCommandLine(std::string_view line) {
  // The player's output is sent away after the file name; everything before the name is the
  // player and its options, which the page has no use for.
  const std::size_t redirect = line.rfind('>');
  std::string_view file =
      LastWordBefore(line, redirect == std::string_view::npos ? line.size() : redirect);
  constexpr std::string_view kWav = ".wav";
  if (file.size() <= kWav.size() || !file.ends_with(kWav)) return std::nullopt;
  file.remove_suffix(kWav.size());
  for (const char c : file) {
    if (!IsCueNameChar(c)) return std::nullopt;
  }
  return std::string(file);
}

// What each cue sounds like, in the words a listener would use, short enough to read at a
// glance while the game goes on.
const std::array<CueCaption, 41> kCueCaptions = {{
    {"b19", "CB radio chatter"},
    {"b19a", "a voice calls on the CB radio"},
    {"badcool", "the trailer's refrigeration unit coughs and dies"},
    {"bap", "a car horn beeps"},
    {"bell", "a bell rings"},
    {"bsnore", "loud snoring"},
    {"bull", "a bull bellows"},
    {"carstop", "a car pulls up on the shoulder"},
    {"cbb", "someone breaks in on the CB radio"},
    {"chicken", "chickens cluck"},
    {"chngtire", "an impact wrench spins the wheel nuts"},
    {"crash", "a crash of metal and glass"},
    {"dog", "a dog barks"},
    {"flt", "a tire blows out"},
    {"gas", "the fuel pump runs"},
    {"gas-can", "fuel poured from a can"},
    {"getload", "the dispatcher's chime: a load is waiting"},
    {"gsb", "the driveway bell dings twice"},
    {"hog", "a hog grunts"},
    {"horn", "a truck's air horn"},
    {"horn2", "a truck's air horn, twice"},
    {"horse", "a horse neighs"},
    {"lamb", "a lamb bleats"},
    {"load", "a forklift loads the trailer"},
    {"pay", "a cash register rings"},
    {"rng", "the engine and the road"},
    {"rnghorn1", "the road, and a car ahead toots twice"},
    {"rnghorn2", "the road, and a rig behind blows its air horn"},
    {"rnghorn3", "the road, and a rig passing the other way leans on its horn"},
    {"rngww", "the road in the rain, the wipers going"},
    {"sir1", "a police siren wails"},
    {"sir2", "a police siren yelps"},
    {"sir3", "a police siren goes hi-lo"},
    {"skid", "tires skid"},
    {"snore", "snoring"},
    {"spill", "fuel splashes over the top"},
    {"ssnore", "soft snoring"},
    {"start", "the truck's diesel starts"},
    {"stp", "air brakes hiss"},
    {"ttl", "the title tune"},
    {"wake", "an alarm clock rings"},
}};

std::optional<std::string_view> CaptionOfCue(std::string_view cue) {
  for (const CueCaption& entry : kCueCaptions) {
    if (entry.cue == cue) return entry.caption;
  }
  return std::nullopt;
}

}  // namespace rw
