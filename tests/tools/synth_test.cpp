#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "loudness.h"

namespace rw::synth {
namespace {

// The magnitude of every frequency bin of a stretch of sound (a plain DFT, bins of
// rate / size Hz, up to the Nyquist frequency).
std::vector<double> Spectrum(const std::vector<double>& stretch) {
  const std::size_t n = stretch.size();
  std::vector<double> cosines(n), sines(n);
  for (std::size_t i = 0; i < n; ++i) {
    cosines[i] = std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(n));
    sines[i] = std::sin(kTwoPi * static_cast<double>(i) / static_cast<double>(n));
  }
  std::vector<double> magnitudes(n / 2 + 1);
  for (std::size_t bin = 0; bin < magnitudes.size(); ++bin) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
      re += stretch[i] * cosines[bin * i % n];
      im -= stretch[i] * sines[bin * i % n];
    }
    magnitudes[bin] = std::hypot(re, im) * 2 / static_cast<double>(n);
  }
  return magnitudes;
}

// 1230 Hz is bin 123 of a tenth of a second at 22050 Hz, so every true harmonic falls on a bin
// and anything between them is a partial folded back from above the Nyquist frequency (a
// plain square wave at this pitch folds its 9th harmonic, at 11070 Hz, down to 10980 Hz).
TEST(SynthTest, EveryWaveformHasItsHarmonicsAndNothingFoldedBack) {
  constexpr std::size_t kBin = 123;
  struct Case {
    Wave wave;
    int harmonic;  // a harmonic to check against the fundamental
    double ratio;  // its expected magnitude over the fundamental's
  };
  for (const Case c :
       {Case{Wave::kSquare, 3, 1.0 / 3}, Case{Wave::kSquare, 2, 0}, Case{Wave::kSaw, 2, 1.0 / 2},
        Case{Wave::kTriangle, 3, 1.0 / 9}, Case{Wave::kPulse, 2, 0.93}}) {
    SCOPED_TRACE(static_cast<int>(c.wave));
    const Sound tone = Tone(0.3, c.wave, 1230, Steady(1));
    const auto spectrum =
        Spectrum(std::vector<double>(tone.begin() + 2205, tone.begin() + 2 * 2205));
    double harmonics = 0, folded = 0;
    for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
      (bin % kBin == 0 ? harmonics : folded) += spectrum[bin] * spectrum[bin];
    }
    EXPECT_LT(folded, 1e-9 * harmonics);
    EXPECT_NEAR(spectrum[kBin * static_cast<std::size_t>(c.harmonic)] / spectrum[kBin], c.ratio,
                0.02);
  }
}

double PeakDb(const Sound& sound) {
  double peak = 0;
  for (double sample : sound) peak = std::max(peak, std::abs(sample));
  return 20 * std::log10(peak);
}

// Finishing brings any sound to its loudness with the peaks under the ceiling, takes out an
// offset and the silence around it, and leaves both ends at rest.
TEST(SynthTest, FinishingLevelsTrimsAndTakesOutTheOffset) {
  for (double level : {0.001, 0.3, 5.0}) {
    SCOPED_TRACE(level);
    // Half a second of silence, a second of tone riding on an offset, a spike far over the
    // rest, and a second of silence.
    const Curve swell = Swell(1.0, 0.01, 0.05, level);
    Sound tone = Tone(1.0, Wave::kSquare, 440, swell);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] += 0.2 * swell(Seconds(i));
    tone[Samples(0.3)] += 4 * level;
    Sound raw(Samples(0.5));
    Mix(raw, tone, 0.5);
    raw.resize(raw.size() + Samples(1.0));

    const Sound cue = Finish(raw, -18);
    EXPECT_NEAR(loudness::Integrated(cue, kRate), -18, 0.05);
    EXPECT_LE(PeakDb(cue), kPeakCeiling + 0.01);
    EXPECT_LT(Seconds(cue.size()), 1.2);  // the second of silence after it is gone
    double sum = 0;
    for (double sample : cue) sum += sample;
    EXPECT_LT(std::abs(sum / static_cast<double>(cue.size())), 0.002);
    EXPECT_LT(std::abs(cue.front()), 1e-3);
    EXPECT_LT(std::abs(cue.back()), 1e-3);
  }
}

}  // namespace
}  // namespace rw::synth
