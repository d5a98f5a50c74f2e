#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rw::loudness {

std::vector<double> Biquad::Filter(const std::vector<double>& sound) const {
  std::vector<double> out(sound.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double x = sound[i];
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    out[i] = y;
  }
  return out;
}

Biquad HighPass(double rate, double hertz, double q) {
  const double w = 2 * std::numbers::pi * hertz / rate;
  const double alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  const double c = std::cos(w);
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// The filters are defined by their analogue prototypes (a shelf of about +4 dB above 1.7 kHz,
// a high-pass near 38 Hz) and mapped to the rate by the bilinear transform, which gives the
// published 48 kHz coefficients at 48 kHz and the same curve at the cues' own rate.
std::vector<Biquad> KWeighting(double rate) {
  std::vector<Biquad> sections;
  {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    sections.push_back({(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                        (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
                        (1 - k / q + k * k) / a0});
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1 + k / q + k * k;
    sections.push_back({1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0});
  }
  return sections;
}

namespace {

double Lufs(double meanSquare) {
  return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare)
                        : -std::numeric_limits<double>::infinity();
}

}  // namespace

double Integrated(const std::vector<double>& sound, double rate) {
  std::vector<double> weighted = sound;
  for (const Biquad& section : KWeighting(rate)) weighted = section.Filter(weighted);

  const auto step = static_cast<std::size_t>(std::lround(rate * 0.1));
  const std::size_t block = std::min(4 * step, weighted.size());
  std::vector<double> blocks;  // the mean square of each block
  for (std::size_t at = 0; block > 0 && at + block <= weighted.size(); at += step) {
    double sum = 0;
    for (std::size_t i = at; i < at + block; ++i) sum += weighted[i] * weighted[i];
    blocks.push_back(sum / static_cast<double>(block));
  }

  auto gatedMean = [&](double threshold) {
    double sum = 0;
    int count = 0;
    for (double power : blocks) {
      if (Lufs(power) > threshold) {
        sum += power;
        ++count;
      }
    }
    return count ? sum / count : 0.0;
  };
  const double absolute = gatedMean(-70);
  if (absolute <= 0) return -std::numeric_limits<double>::infinity();
  return Lufs(gatedMean(Lufs(absolute) - 10));
}

std::vector<double> TruePeaks(const std::vector<double>& sound) {
  // Three points between each pair of samples, each from the 16 samples around it through a
  // Hann-windowed sinc, its taps scaled to pass a steady level unchanged.
  constexpr int kHalf = 8;
  double taps[3][2 * kHalf];
  for (int phase = 1; phase <= 3; ++phase) {
    double sum = 0;
    for (int k = 0; k < 2 * kHalf; ++k) {
      const double x = (k - kHalf + 1) - phase / 4.0;  // distance from the point, in samples
      const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / kHalf);
      sum += taps[phase - 1][k] = std::sin(std::numbers::pi * x) / (std::numbers::pi * x) * window;
    }
    for (double& tap : taps[phase - 1]) tap /= sum;
  }
  const auto n = static_cast<long>(sound.size());
  auto at = [&](long i) { return i >= 0 && i < n ? sound[static_cast<std::size_t>(i)] : 0.0; };
  std::vector<double> peaks(sound.size());
  for (long i = 0; i < n; ++i) {
    double peak = std::abs(sound[static_cast<std::size_t>(i)]);
    for (const auto& phase : taps) {
      double point = 0;
      for (int k = 0; k < 2 * kHalf; ++k) point += phase[k] * at(i - kHalf + 1 + k);
      peak = std::max(peak, std::abs(point));
    }
    peaks[static_cast<std::size_t>(i)] = peak;
  }
  return peaks;
}

double TruePeakDb(const std::vector<double>& sound) {
  double peak = 0;
  for (double p : TruePeaks(sound)) peak = std::max(peak, p);
  return peak > 0 ? 20 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

std::vector<double> ThroughSmallSpeaker(const std::vector<double>& sound, double rate) {
  // Two sections with the Butterworth Qs of the fourth order.
  return HighPass(rate, 300, 1.3065629648763766)
      .Filter(HighPass(rate, 300, 0.5411961001461970).Filter(sound));
}

}  // namespace rw::loudness
