#pragma once
// The questions the game asks, as a driver reads them off the screen: the text on the cursor's
// row up to the cursor, and for a number entry the line above its "? ". The bots that drive
// whole games (over the scripted machine, and the one whose trips are replayed in a terminal)
// read them from this one table.

#include <optional>
#include <string_view>

namespace rw::testing {

enum class Prompt {
  kQuit,  // Esc's prompt
  kInstructions,
  kCargo,
  kPounds,
  kReplacements,
  kTireType,   // which replacements: N or R, typed
  kTireCount,  // how many replacements
  kRoute,
  kSpeed,
  kStop,
  kGallons,
  kBuyTire,
  kTireKind,  // the spare bought: N or R
  kSleep,
  kRestHours,
  kBuyMore,
  kStartOver,
  kAnotherTrip,
  kEntryAgain,  // a number entry asked again at column 1 after a line it refused
};

namespace prompt_detail {

enum class Match { kQuestionEnds, kQuestionIs, kEntryAfter };

struct Form {
  Prompt prompt;
  Match match;
  std::string_view text;
};

// Tried in order: the plain "? " of an entry asked again comes last.
inline constexpr Form kForms[] = {
    {Prompt::kQuit, Match::kQuestionEnds, " Press y to leave this game or n not to"},
    {Prompt::kInstructions, Match::kQuestionEnds,
     "Would you like to read the instructions ( Y or N )"},
    {Prompt::kCargo, Match::kQuestionEnds, "Which type of cargo do you want ( 1, 2 or 3 )"},
    {Prompt::kPounds, Match::kEntryAfter, " How many pounds will you carry"},
    {Prompt::kReplacements, Match::kQuestionEnds, "Do you want replacements ( Y or N )?"},
    {Prompt::kTireType, Match::kEntryAfter, "     Which type do you want"},
    {Prompt::kTireCount, Match::kQuestionIs, "     How many ? "},
    {Prompt::kRoute, Match::kQuestionEnds, "Which route do you choose ( N, M or S )"},
    {Prompt::kSpeed, Match::kEntryAfter, " How fast do you wish to go"},
    {Prompt::kStop, Match::kQuestionEnds, "Do you want to stop ( Y or N ) ? "},
    {Prompt::kGallons, Match::kEntryAfter, "     How many gallons do you want"},
    {Prompt::kBuyTire, Match::kQuestionEnds, "Do you want to buy a tire ( Y or N )?"},
    {Prompt::kTireKind, Match::kQuestionEnds, "( N or R )"},
    {Prompt::kSleep, Match::kQuestionEnds, "Do you want to get some sleep ( Y or N ) ? "},
    {Prompt::kRestHours, Match::kEntryAfter, "     How many hours of rest"},
    {Prompt::kBuyMore, Match::kQuestionEnds, "Do you want to buy more ( Y or N ) ? "},
    {Prompt::kStartOver, Match::kQuestionEnds, " Do you want to start over ( Y or N ) ?"},
    {Prompt::kAnotherTrip, Match::kQuestionEnds, " Do you want to make another trip ( Y or N ) ? "},
    {Prompt::kEntryAgain, Match::kQuestionIs, "? "},
};

}  // namespace prompt_detail

// The question asked, from `asked` (the cursor's row up to the cursor) and `row` (the whole
// row); none for a screen no driver knows.
inline std::optional<Prompt> PromptOn(std::string_view asked, std::string_view row) {
  using prompt_detail::Match;
  for (const prompt_detail::Form& form : prompt_detail::kForms) {
    const bool found = form.match == Match::kQuestionEnds ? asked.ends_with(form.text)
                       : form.match == Match::kQuestionIs
                           ? asked == form.text
                           : asked.ends_with("? ") && row.starts_with(form.text);
    if (found) return form.prompt;
  }
  return std::nullopt;
}

}  // namespace rw::testing
