#pragma once
// A loudness meter of our own, after ITU-R BS.1770: K-weighting, 400 ms blocks a quarter
// apart, the absolute gate at -70 LUFS and the relative gate 10 LU under the blocks that pass
// it. The synthesizer brings every cue to one loudness with it, and the cue tests check the
// files with it, so both hear the cues the same way.

#include <vector>

namespace rw::loudness {

// One second-order filter section, normalised so a0 is 1.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  // The sound through this section, starting from rest.
  std::vector<double> Filter(const std::vector<double>& sound) const;
};

// A Butterworth-style high-pass section at `hertz`; `q` 0.7071 gives the plain second order.
Biquad HighPass(double rate, double hertz, double q);

// The two K-weighting sections for a sampling rate: the head's high shelf, then the
// low-frequency roll-off.
std::vector<Biquad> KWeighting(double rate);

// The integrated (gated) loudness of a mono sound in LUFS; minus infinity when no block passes
// the absolute gate. A sound shorter than one block is measured as a single block of its own
// length, so the shortest cues still get a figure.
double Integrated(const std::vector<double>& sound, double rate);

// For each sample, the highest magnitude the waveform reaches from it to the next one, as a
// player's resampling rebuilds what lies between them (four times oversampled, by windowed
// sinc interpolation): the true peaks, which can stand over the samples themselves.
std::vector<double> TruePeaks(const std::vector<double>& sound);
// The highest of them, in dBFS; minus infinity for silence.
double TruePeakDb(const std::vector<double>& sound);

// The sound as a small speaker gives it back: a fourth-order Butterworth high-pass at 300 Hz,
// about what a laptop's or a phone's speaker leaves of the bass.
std::vector<double> ThroughSmallSpeaker(const std::vector<double>& sound, double rate);

}  // namespace rw::loudness
