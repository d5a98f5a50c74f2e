// The built cue files as a player hears them: one loudness for all, still there on a laptop's
// speaker, no offset, and clean ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "loudness.h"
#include "tools/built_cues.h"

namespace rw {
namespace {

using testing::BuiltCue;
using testing::BuiltCues;
using testing::FindCue;
using testing::kCueNames;

constexpr double kTarget = -16;  // LUFS
// The sirens and the horns are meant to cut through, a little.
const std::set<std::string> kMayStandOut = {"sir1", "sir2", "sir3", "horn", "horn2", "bap"};
const std::set<std::string> kRoad = {"rng", "rngww", "rnghorn1", "rnghorn2", "rnghorn3"};

double Db(double magnitude) { return 20 * std::log10(std::max(magnitude, 1e-12)); }

// The loudest sample between two sample positions (clipped to the sound), in dBFS.
double PeakDb(const std::vector<double>& samples, long from, long to) {
  double peak = 0;
  for (long i = std::max(0L, from); i < std::min<long>(to, static_cast<long>(samples.size()));
       ++i) {
    peak = std::max(peak, std::abs(samples[static_cast<std::size_t>(i)]));
  }
  return Db(peak);
}

long Ms(const BuiltCue& cue, double ms) { return std::lround(cue.rate * ms / 1000); }

double Loudness(const BuiltCue& cue) { return loudness::Integrated(cue.samples, cue.rate); }
double SmallSpeakerLoudness(const BuiltCue& cue) {
  return loudness::Integrated(loudness::ThroughSmallSpeaker(cue.samples, cue.rate), cue.rate);
}

// The checks below pass over any cue that could not be read: none may be missing.
TEST(CueSoundTest, EveryCueFileIsReadForTheseChecks) {
  EXPECT_EQ(BuiltCues().size(), kCueNames.size());
}

TEST(CueSoundTest, EveryCueSitsWithinThreeLuOfOneLoudnessAndOnlySirensAndHornsAbove) {
  std::string table;
  for (const auto& cue : BuiltCues()) {
    const double lufs = Loudness(cue);
    char row[64];
    std::snprintf(row, sizeof row, "%-9s %6.1f LUFS\n", cue.name.c_str(), lufs);
    table += row;
    const double highest = kTarget + (kMayStandOut.count(cue.name) ? 4 : 3);
    EXPECT_GE(lufs, kTarget - 3) << cue.name;
    EXPECT_LE(lufs, highest) << cue.name;
  }
  if (HasFailure()) ADD_FAILURE() << table;
}

// Nor between the samples, where a player resampling the cue rebuilds the waveform.
TEST(CueSoundTest, NoCuePeaksAboveMinusOneDbfsNotEvenBetweenItsSamples) {
  for (const auto& cue : BuiltCues()) {
    EXPECT_LE(PeakDb(cue.samples, 0, static_cast<long>(cue.samples.size())), -1.0) << cue.name;
    EXPECT_LE(loudness::TruePeakDb(cue.samples), -1.0) << cue.name;
  }
}

TEST(CueSoundTest, TheCrashIsAtLeastAsLoudAsTheSkidBeforeIt) {
  const BuiltCue* crash = FindCue("crash");
  const BuiltCue* skid = FindCue("skid");
  ASSERT_TRUE(crash && skid);
  EXPECT_GE(Loudness(*crash), Loudness(*skid));
}

TEST(CueSoundTest, OnASmallSpeakerNoCueIsMoreThanTenLuUnderTheMedian) {
  std::vector<std::pair<double, std::string>> heard;
  for (const auto& cue : BuiltCues()) heard.emplace_back(SmallSpeakerLoudness(cue), cue.name);
  ASSERT_FALSE(heard.empty());
  std::vector<double> levels;
  for (const auto& [lufs, name] : heard) levels.push_back(lufs);
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  const double median = levels[levels.size() / 2];
  std::string table;
  for (const auto& [lufs, name] : heard) {
    char row[64];
    std::snprintf(row, sizeof row, "%-9s %6.1f LUFS through 300 Hz\n", name.c_str(), lufs);
    table += row;
    EXPECT_GE(lufs, median - 10) << name << " (median " << median << ")";
  }
  if (HasFailure()) ADD_FAILURE() << table;
}

// The road plays in most driving hours: on a small speaker its engine and tyres must still be
// there, not only its rumble, and the tyres and wind reach above 1 kHz.
TEST(CueSoundTest, TheRoadIsHeardThroughASmallSpeakerAndHasItsTyresAndWind) {
  for (const auto& name : kRoad) {
    const BuiltCue* cue = FindCue(name);
    ASSERT_TRUE(cue) << name;
    const double full = Loudness(*cue);
    EXPECT_GE(SmallSpeakerLoudness(*cue), full - 3) << name;
    auto treble = cue->samples;
    for (double q : {0.5411961001461970, 1.3065629648763766}) {
      treble = loudness::HighPass(cue->rate, 1000, q).Filter(treble);
    }
    EXPECT_GE(loudness::Integrated(treble, cue->rate), full - 12) << name << " above 1 kHz";
  }
}

TEST(CueSoundTest, NoCueCarriesAnOffset) {
  for (const auto& cue : BuiltCues()) {
    double sum = 0;
    for (double sample : cue.samples) sum += sample;
    EXPECT_LT(std::abs(sum / static_cast<double>(cue.samples.size())), 0.002) << cue.name;
  }
}

TEST(CueSoundTest, EveryCueEndsFallingIntoSilence) {
  for (const auto& cue : BuiltCues()) {
    const auto end = static_cast<long>(cue.samples.size());
    EXPECT_LE(PeakDb(cue.samples, end - Ms(cue, 5), end), -40) << cue.name;
    EXPECT_LE(PeakDb(cue.samples, end - 1, end), -60) << cue.name << " last sample";
  }
}

// Wherever a cue falls silent (5 ms under -60 dBFS, or its end), what sounded before has faded
// out over 10 ms or more rather than stopped dead: the millisecond before the silence is
// already faint, or at least 15 dB under the sound of 8 to 12 ms earlier.
TEST(CueSoundTest, WhateverFallsSilentFadesOutFirst) {
  const double silent = std::pow(10.0, -60.0 / 20);
  for (const auto& cue : BuiltCues()) {
    const auto& s = cue.samples;
    const auto n = static_cast<long>(s.size());
    for (long i = 1; i <= n; ++i) {
      if (std::abs(s[static_cast<std::size_t>(i - 1)]) < silent) continue;
      long quietTo = i;
      while (quietTo < n && std::abs(s[static_cast<std::size_t>(quietTo)]) < silent) ++quietTo;
      if (quietTo < n && quietTo - i < Ms(cue, 5)) continue;
      const double before = PeakDb(s, i - Ms(cue, 1), i);
      const double earlier = PeakDb(s, i - Ms(cue, 12), i - Ms(cue, 8));
      EXPECT_TRUE(before <= -40 || before <= earlier - 15)
          << cue.name << " stops dead at " << static_cast<double>(i) / cue.rate << " s: " << before
          << " dBFS after " << earlier;
    }
  }
}

// The level of each tenth of a second, in dBFS.
std::vector<double> TenthsDb(const BuiltCue& cue) {
  std::vector<double> tenths;
  const auto tenth = static_cast<std::size_t>(Ms(cue, 100));
  for (std::size_t at = 0; at + tenth <= cue.samples.size(); at += tenth) {
    double sum = 0;
    for (std::size_t i = at; i < at + tenth; ++i) sum += cue.samples[i] * cue.samples[i];
    tenths.push_back(10 * std::log10(std::max(sum / static_cast<double>(tenth), 1e-12)));
  }
  return tenths;
}

// A sleeper breathes 12 to 18 times a minute. The snores are the stretches within 6 dB of the
// loudest (a dip of under half a second inside one does not split it); between them the
// breathing goes on, faint but never dead quiet.
TEST(CueSoundTest, TheSleepersSnoreEveryThreeAndAHalfToFourAndAHalfSecondsAndBreatheBetween) {
  for (const auto* name : {"snore", "bsnore", "ssnore"}) {
    const BuiltCue* cue = FindCue(name);
    ASSERT_TRUE(cue) << name;
    const auto tenths = TenthsDb(*cue);
    const double loudest = *std::max_element(tenths.begin(), tenths.end());
    std::vector<std::pair<std::size_t, std::size_t>> snores;  // first and last tenth
    for (std::size_t i = 0; i < tenths.size(); ++i) {
      if (tenths[i] < loudest - 6) continue;
      if (!snores.empty() && i - snores.back().second <= 5) {
        snores.back().second = i;
      } else {
        snores.emplace_back(i, i);
      }
    }
    ASSERT_EQ(snores.size(), 2u) << name;
    const double apart = static_cast<double>(snores[1].first - snores[0].first) / 10;
    EXPECT_GE(apart, 3.5) << name;
    EXPECT_LE(apart, 4.5) << name;
    for (std::size_t i = snores[0].second + 1; i < snores[1].first; ++i) {
      EXPECT_GT(tenths[i], -60) << name << " goes dead at " << static_cast<double>(i) / 10 << " s";
    }
    const double quietest =
        *std::min_element(tenths.begin() + static_cast<long>(snores[0].second) + 1,
                          tenths.begin() + static_cast<long>(snores[1].first));
    EXPECT_LT(quietest, loudest - 12) << name << " is never faint between its snores";
  }
}

// Dead air: the stretches at either end under -50 dBFS.
TEST(CueSoundTest, NoCueHasMoreThanATenthOfASecondOfDeadAirAtEitherEnd) {
  const double faint = std::pow(10.0, -50.0 / 20);
  for (const auto& cue : BuiltCues()) {
    const auto& s = cue.samples;
    auto loud = [faint](double sample) { return std::abs(sample) > faint; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    ASSERT_NE(first, s.end()) << cue.name << " is silent";
    const auto last = std::find_if(s.rbegin(), s.rend(), loud);
    EXPECT_LE(static_cast<double>(first - s.begin()) / cue.rate, 0.1) << cue.name << " starts";
    EXPECT_LE(static_cast<double>(last - s.rbegin()) / cue.rate, 0.1) << cue.name << " ends";
  }
}

}  // namespace
}  // namespace rw
