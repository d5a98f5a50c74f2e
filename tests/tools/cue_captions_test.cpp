// The captions a player who cannot hear the cues reads: one for every cue the synthesizer
// makes, and none for a cue it does not.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cues.h"
#include "platform/cue_name.h"

namespace rw {
namespace {

TEST(CueCaptions, EveryCueMadeHasOneShortCaptionAndNoCaptionNamesACueNotMade) {
  std::set<std::string> made;
  for (const synth::CueRecipe& cue : synth::AllCues()) made.insert(cue.name);
  std::set<std::string> captioned;
  for (const CueCaption& entry : kCueCaptions) {
    SCOPED_TRACE(std::string(entry.cue));
    EXPECT_TRUE(captioned.insert(std::string(entry.cue)).second) << "captioned twice";
    EXPECT_FALSE(entry.caption.empty());
    // Read at a glance, and one line of the plain mode with its "[sound: ]" around it.
    EXPECT_LE(entry.caption.size() + 9, 80u);
    EXPECT_EQ(entry.caption.find_first_of("[]\n"), std::string_view::npos);
  }
  EXPECT_EQ(captioned, made);
  EXPECT_EQ(CaptionOfCue("sir1"), "a police siren wails");
  EXPECT_EQ(CaptionOfCue("siren"), std::nullopt);
}

}  // namespace
}  // namespace rw
