#include "loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace rw {
namespace {

std::vector<double> Sine(double rate, double hertz, double amplitude, double seconds) {
  std::vector<double> sound(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < sound.size(); ++i) {
    sound[i] = amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate);
  }
  return sound;
}

std::vector<double> Then(std::vector<double> first, const std::vector<double>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

double Db(double amplitude) { return 20 * std::log10(amplitude); }

// A 997 Hz sine, where the K-weighting is flat, reads its mean square: 3.01 dB under its peak.
TEST(LoudnessTest, ASineReadsItsKnownLevel) {
  struct Case {
    double rate, amplitude;
  };
  for (const Case c : {Case{48000, 1.0}, Case{48000, 0.1}, Case{22050, 0.5}, Case{22050, 0.01},
                       Case{11025, 0.25}}) {
    EXPECT_NEAR(loudness::Integrated(Sine(c.rate, 997, c.amplitude, 3), c.rate),
                Db(c.amplitude) - 3.01, 0.05)
        << c.rate << " Hz, amplitude " << c.amplitude;
  }
}

TEST(LoudnessTest, TheKWeightingAt48kHzIsThePublishedFilter) {
  const auto sections = loudness::KWeighting(48000);
  ASSERT_EQ(sections.size(), 2u);
  const double shelf[] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                          0.73248077421585};
  const double highPass[] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  for (int s = 0; s < 2; ++s) {
    const auto& got = sections[static_cast<std::size_t>(s)];
    const double* want = s == 0 ? shelf : highPass;
    const double have[] = {got.b0, got.b1, got.b2, got.a1, got.a2};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(have[i], want[i], 1e-8) << "section " << s << " " << i;
  }
}

TEST(LoudnessTest, TheWeightingLiftsTheTrebleAndCutsTheDeepBass) {
  const double rate = 22050;
  const double mid = loudness::Integrated(Sine(rate, 997, 0.1, 3), rate);
  EXPECT_GT(loudness::Integrated(Sine(rate, 5000, 0.1, 3), rate), mid + 3);
  EXPECT_LT(loudness::Integrated(Sine(rate, 30, 0.1, 3), rate), mid - 4);
}

TEST(LoudnessTest, TheGatesLeaveOutSilenceAndPassagesFarUnderTheRest) {
  const double rate = 22050;
  const auto tone = Sine(rate, 997, 0.1, 2);
  const std::vector<double> silence(3 * 22050);
  const double alone = loudness::Integrated(tone, rate);
  // Ungated, three seconds of silence after two of tone would read 4 dB down; the absolute gate
  // leaves it out (the blocks across the join still count a little).
  const double thenSilence = loudness::Integrated(Then(tone, silence), rate);
  EXPECT_NEAR(thenSilence, alone, 0.5);
  // A tone 30 dB down passes the absolute gate but not the relative one.
  EXPECT_NEAR(loudness::Integrated(Then(tone, Sine(rate, 997, 0.1 / 31.6, 2)), rate), thenSilence,
              0.05);
  // A tone only 6 dB down passes both and pulls the figure down.
  EXPECT_LT(loudness::Integrated(Then(tone, Sine(rate, 997, 0.05, 2)), rate), thenSilence - 1);
  EXPECT_TRUE(std::isinf(loudness::Integrated(silence, rate)));
  EXPECT_TRUE(std::isinf(loudness::Integrated({}, rate)));
}

TEST(LoudnessTest, ASoundShorterThanABlockIsMeasuredOverItsLength) {
  const double rate = 22050;
  EXPECT_NEAR(loudness::Integrated(Sine(rate, 997, 0.2, 0.25), rate),
              loudness::Integrated(Sine(rate, 997, 0.2, 3), rate), 0.1);
}

// A sine at a quarter of the rate, its samples falling halfway between its crests, shows
// 3 dB less in its samples than it reaches between them.
TEST(LoudnessTest, TheTruePeakFindsTheCrestsBetweenTheSamples) {
  const double rate = 22050;
  std::vector<double> tone(22050);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.5 * std::sin(std::numbers::pi * static_cast<double>(i) / 2 + std::numbers::pi / 4);
  }
  double sampled = 0;
  for (double sample : tone) sampled = std::max(sampled, std::abs(sample));
  EXPECT_NEAR(Db(sampled), Db(0.5) - 3.01, 0.01);
  EXPECT_NEAR(loudness::TruePeakDb(tone), Db(0.5), 0.3);
  EXPECT_NEAR(loudness::TruePeakDb(Sine(rate, 1000, 0.5, 1)), Db(0.5), 0.3);
  EXPECT_TRUE(std::isinf(loudness::TruePeakDb(std::vector<double>(100))));
}

TEST(LoudnessTest, TheSmallSpeakerKeepsTheMiddleAndLosesTheBass) {
  const double rate = 22050;
  auto through = [rate](double hertz) {
    const auto tone = Sine(rate, hertz, 0.1, 2);
    return loudness::Integrated(loudness::ThroughSmallSpeaker(tone, rate), rate) -
           loudness::Integrated(tone, rate);
  };
  EXPECT_NEAR(through(1000), 0, 0.3);
  EXPECT_NEAR(through(300), -3, 0.3);  // the corner of a Butterworth
  EXPECT_LT(through(100), -35);
}

}  // namespace
}  // namespace rw
