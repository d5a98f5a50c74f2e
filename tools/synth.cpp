#include "synth.h"

#include <algorithm>
#include <array>
#include <deque>

#include "loudness.h"

namespace rw::synth {
namespace {

void PutLittleEndian(std::string& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 0 at 0, 1 at 1, flat at both ends.
double Ease(double x) { return (1 - std::cos(kPi * std::clamp(x, 0.0, 1.0))) / 2; }

// One biquad band-pass section (constant peak gain), retuned every sample when it moves.
class Resonator {
 public:
  double Process(double x, double hertz, double q) {
    const double w = kTwoPi * std::clamp(hertz, 20.0, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    const double y = (alpha * x - alpha * x2_ + 2 * std::cos(w) * y1_ - (1 - alpha) * y2_) / a0;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A waveform as its Fourier series, a cosine and a sine weight for each harmonic, summed up to
// the Nyquist frequency by rotating one phasor: no partial the rate cannot hold is ever made.
class Harmonics {
 public:
  explicit Harmonics(Wave wave) : wave_(wave) {}

  double At(double phase, double hertz) {
    constexpr double kNyquist = kRate / 2.0;
    if (hertz <= 0) return 0;
    const auto count = static_cast<std::size_t>(std::ceil(kNyquist / hertz));
    if (count + kChains >= cosines_.size()) Grow(count + kChains);
    // The top fifth of the band fades the partials out, so a glide never switches one on.
    const auto fullUpTo = std::min(count - 1, static_cast<std::size_t>(0.8 * kNyquist / hertz));

    // Four phasors, for harmonics 1 to 4, each turned by four harmonics' worth at a time: the
    // four sums do not wait on each other.
    std::array<double, kChains> c{}, s{}, sum{};
    c[0] = std::cos(kTwoPi * phase);
    s[0] = std::sin(kTwoPi * phase);
    for (std::size_t j = 1; j < kChains; ++j) {
      c[j] = c[j - 1] * c[0] - s[j - 1] * s[0];
      s[j] = s[j - 1] * c[0] + c[j - 1] * s[0];
    }
    const double cStep = c[kChains - 1], sStep = s[kChains - 1];
    std::size_t k = 1;
    auto turn = [&] {
      for (std::size_t j = 0; j < kChains; ++j) {
        const double next = c[j] * cStep - s[j] * sStep;
        s[j] = s[j] * cStep + c[j] * sStep;
        c[j] = next;
      }
      k += kChains;
    };
    // turn() moves k on: while loops, so no compiler takes k for a counter left standing.
    while (k + kChains - 1 <= fullUpTo) {
      for (std::size_t j = 0; j < kChains; ++j) {
        sum[j] += cosines_[k + j] * c[j] + sines_[k + j] * s[j];
      }
      turn();
    }
    while (k < count) {
      for (std::size_t j = 0; j < kChains && k + j < count; ++j) {
        const double x = (static_cast<double>(k + j) * hertz / kNyquist - 0.8) / 0.2;
        const double weight = x <= 0 ? 1 : 1 - x * x * (3 - 2 * x);
        sum[j] += weight * (cosines_[k + j] * c[j] + sines_[k + j] * s[j]);
      }
      turn();
    }
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
  }

 private:
  void Grow(std::size_t upTo) {
    for (std::size_t k = cosines_.size(); k <= upTo; ++k) {
      const double n = static_cast<double>(k);
      const bool odd = k % 2 == 1;
      double a = 0, b = 0;
      switch (wave_) {
        case Wave::kSine:
          b = k == 1 ? 1 : 0;
          break;
        case Wave::kTriangle:  // -1 at phase 0, +1 at the half
          a = odd ? -8 / (kPi * kPi * n * n) : 0;
          break;
        case Wave::kSaw:  // rising from -1 to 1
          b = k == 0 ? 0 : -2 / (kPi * n);
          break;
        case Wave::kSquare:  // +1 for the first half
          b = odd ? 4 / (kPi * n) : 0;
          break;
        case Wave::kPulse: {  // 1 for the first 12 %, a little under zero the rest
          constexpr double kDuty = 0.12, kHeight = 1.136;
          const double c = k == 0 ? 0 : 2 * kHeight * std::sin(kPi * n * kDuty) / (kPi * n);
          a = c * std::cos(kPi * n * kDuty);
          b = c * std::sin(kPi * n * kDuty);
          break;
        }
      }
      cosines_.push_back(a);
      sines_.push_back(b);
    }
  }

  static constexpr std::size_t kChains = 4;
  Wave wave_;
  std::vector<double> cosines_, sines_;
};

// Every piece eases in over half a millisecond and out over 10 ms (a quarter when shorter).
void EaseEnds(Sound& sound) {
  const std::size_t in = std::min(Samples(0.0005), sound.size() / 4);
  const std::size_t out = std::min(Samples(0.010), sound.size() / 4);
  for (std::size_t i = 0; i < in; ++i) sound[i] *= Ease((i + 0.5) / static_cast<double>(in));
  for (std::size_t i = 0; i < out; ++i) {
    sound[sound.size() - 1 - i] *= Ease((i + 0.5) / static_cast<double>(out));
  }
}

loudness::Biquad LowPassSection(double hertz, double q) {
  const double w = kTwoPi * hertz / kRate;
  const double alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  const double c = std::cos(w);
  return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// A look-ahead peak limiter for `sound` times `gain`, given the sound's true peaks: the gain
// each sample needs is held over the look-ahead, recovers slowly, and is averaged over the
// look-ahead, so it is down before a peak arrives and never above what any sample needs.
Sound Limited(const Sound& sound, const std::vector<double>& peaks, double gain, double ceiling) {
  const std::size_t n = sound.size();
  const std::size_t ahead = Samples(0.0015);
  auto need = [&](std::size_t i) {
    const double magnitude = i < n ? gain * peaks[i] : 0;
    return magnitude > ceiling ? ceiling / magnitude : 1.0;
  };
  std::vector<double> held(n);
  std::deque<std::size_t> lowest;  // indices of a rising run of needs over the window
  const double recovery = 1 - std::exp(-1.0 / (0.06 * kRate));
  double released = 1;
  for (std::size_t j = 0; j + 1 < n + ahead; ++j) {
    while (!lowest.empty() && need(lowest.back()) >= need(j)) lowest.pop_back();
    lowest.push_back(j);
    if (lowest.front() + ahead <= j) lowest.pop_front();
    if (j + 1 >= ahead) {
      released = std::min(need(lowest.front()), released + (1 - released) * recovery);
      held[j + 1 - ahead] = released;
    }
  }
  // Before the first sample the gain is taken as the first one's, which the window covers.
  Sound limited(n);
  double sum = n ? static_cast<double>(ahead) * held[0] : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) sum += held[i] - (i >= ahead ? held[i - ahead] : held[0]);
    limited[i] = sound[i] * gain * std::min(1.0, sum / static_cast<double>(ahead));
  }
  return limited;
}

}  // namespace

Sound Tone(double seconds, Wave wave, const Curve& hertz, const Curve& level) {
  Sound sound(Samples(seconds));
  Harmonics harmonics(wave);
  double phase = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double t = Seconds(i);
    const double f = hertz(t);
    const double value = wave == Wave::kSine ? std::sin(kTwoPi * phase) : harmonics.At(phase, f);
    sound[i] = value * level(t);
    phase += f / kRate;
    phase -= std::floor(phase);
  }
  EaseEnds(sound);
  return sound;
}

Sound Tone(double seconds, Wave wave, double hertz, const Curve& level) {
  return Tone(seconds, wave, Steady(hertz), level);
}

Sound NoiseBurst(double seconds, Noise& noise, const Curve& level) {
  Sound sound(Samples(seconds));
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = noise.Next() * level(Seconds(i));
  EaseEnds(sound);
  return sound;
}

Sound Rumble(double seconds, Noise& noise) {
  Sound sound(Samples(seconds));
  double walk = 0;
  for (auto& sample : sound) {
    walk = walk * 0.995 + noise.Next() * 0.1;
    sample = walk;
  }
  EaseEnds(sound);
  return sound;
}

Curve Swell(double length, double attack, double release, double peak) {
  return [=](double t) {
    if (t < 0 || t > length) return 0.0;
    if (t < attack) return peak * Ease(t / attack);
    if (t > length - release) return peak * Ease((length - t) / release);
    return peak;
  };
}

Curve Strike(double tau, double peak) {
  return [=](double t) { return t < 0 ? 0.0 : peak * Ease(t / 0.001) * std::exp(-t / tau); };
}

Curve Glide(double from, double to, double length) {
  return [=](double t) { return t >= length ? to : from + (to - from) * t / length; };
}

Curve Steady(double value) {
  return [value](double) { return value; };
}

Curve Wander(Noise& noise, double perSecond, double seconds) {
  std::vector<double> turns(static_cast<std::size_t>(std::ceil(seconds * perSecond)) + 2);
  for (auto& turn : turns) turn = noise.Next();
  return [turns = std::move(turns), perSecond](double t) {
    const double at = std::clamp(t * perSecond, 0.0, static_cast<double>(turns.size() - 2));
    const auto i = static_cast<std::size_t>(at);
    const double part = Ease(at - static_cast<double>(i));
    return turns[i] * (1 - part) + turns[i + 1] * part;
  };
}

Curve Times(Curve a, Curve b) {
  return [a = std::move(a), b = std::move(b)](double t) { return a(t) * b(t); };
}

void LowPass(Sound& sound, double hertz) {
  const double k = 1 - std::exp(-kTwoPi * hertz / kRate);
  double y = 0;
  for (auto& sample : sound) sample = y += k * (sample - y);
}

void HighPass(Sound& sound, double hertz) {
  const double k = 1 - std::exp(-kTwoPi * hertz / kRate);
  double low = 0;
  for (auto& sample : sound) {
    low += k * (sample - low);
    sample -= low;
  }
}

void SteepLowPass(Sound& sound, double hertz) {
  sound = LowPassSection(hertz, 0.7071067811865476).Filter(sound);
}

void SteepHighPass(Sound& sound, double hertz) {
  sound = loudness::HighPass(kRate, hertz, 0.7071067811865476).Filter(sound);
}

void Smear(Sound& sound, double fromHertz, double toHertz, int sections) {
  for (int i = 0; i < sections; ++i) {
    const double hertz =
        fromHertz * std::pow(toHertz / fromHertz, sections > 1 ? i / (sections - 1.0) : 0.0);
    const double w = kTwoPi * hertz / kRate;
    const double alpha = std::sin(w) / (2 * 0.7071067811865476);
    const double a0 = 1 + alpha;
    const double c = std::cos(w);
    sound =
        loudness::Biquad{(1 - alpha) / a0, -2 * c / a0, 1, -2 * c / a0, (1 - alpha) / a0}.Filter(
            sound);
  }
}

Sound Band(const Sound& source, const Curve& hertz, double q) {
  const double end = std::max(20.0, hertz(Seconds(source.size())));
  const double tail = std::min(0.25, RingTime(q / (kPi * end)));
  Resonator resonator;
  Sound sound(source.size() + Samples(tail));
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double x = i < source.size() ? source[i] : 0;
    sound[i] = resonator.Process(x, hertz(Seconds(i)), q);
  }
  return sound;
}

Sound Band(const Sound& source, double hertz, double q) { return Band(source, Steady(hertz), q); }

Sound Formants(const Sound& source, const Curve& f1, const Curve& f2, const Curve& f3) {
  Sound sound = Band(source, f1, 6);
  Mix(sound, Band(source, f2, 8), 0, 0.6);
  Mix(sound, Band(source, f3, 10), 0, 0.3);
  return sound;
}

void Mix(Sound& into, const Sound& sound, double atSeconds, double gain) {
  const std::size_t at = Samples(atSeconds);
  if (into.size() < at + sound.size()) into.resize(at + sound.size());
  for (std::size_t i = 0; i < sound.size(); ++i) into[at + i] += gain * sound[i];
}

Sound Scaled(Sound sound, double gain) {
  for (auto& sample : sound) sample *= gain;
  return sound;
}

double Rms(const Sound& sound) {
  double sum = 0;
  for (double sample : sound) sum += sample * sample;
  return sound.empty() ? 0 : std::sqrt(sum / static_cast<double>(sound.size()));
}

Sound AtRms(Sound sound, double rms) {
  const double now = Rms(sound);
  return now > 0 ? Scaled(std::move(sound), rms / now) : sound;
}

void Shape(Sound& sound, const Curve& level) {
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] *= level(Seconds(i));
}

void Drive(Sound& sound, double amount) {
  for (auto& sample : sound) sample = std::tanh(amount * sample) / std::tanh(amount);
}

void FadeEnds(Sound& sound, double seconds) {
  const std::size_t n = std::min(Samples(seconds), sound.size() / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const double gain = Ease((i + 0.5) / static_cast<double>(n));
    sound[i] *= gain;
    sound[sound.size() - 1 - i] *= gain;
  }
}

namespace {

// Brings a sound to `lufs`: each pass measures what the limiter lets through and corrects the
// gain by how much the last correction moved the loudness (less than one for one where the
// limiter holds the peaks down), so the cue lands on its loudness whatever its peaks.
Sound Levelled(const Sound& sound, double lufs) {
  const double ceiling = std::pow(10.0, kPeakCeiling / 20);
  const std::vector<double> peaks = loudness::TruePeaks(sound);
  Sound levelled = sound;
  double gainDb = 0, lastGainDb = 0, lastMeasured = 0, slope = 1;
  for (int pass = 0; pass < 12; ++pass) {
    levelled = Limited(sound, peaks, std::pow(10.0, gainDb / 20), ceiling);
    const double measured = loudness::Integrated(levelled, kRate);
    if (!std::isfinite(measured) || std::abs(measured - lufs) < 0.02) break;
    if (pass > 0 && gainDb != lastGainDb) {
      slope = std::clamp((measured - lastMeasured) / (gainDb - lastGainDb), 0.1, 1.0);
    }
    lastGainDb = gainDb;
    lastMeasured = measured;
    gainDb += (lufs - measured) / slope;
  }
  return levelled;
}

// Dead air off both ends. The sound begins 5 ms before it first reaches -50 dBFS. At the end,
// once it has sunk under -44 dBFS for good, a last 80 ms fade takes the faint remainder of a
// ring or a reverberation down to nothing: that far down, hastening the decay goes unheard, and
// the cue is over when it sounds over.
Sound Trimmed(const Sound& sound) {
  auto above = [](double dbfs) {
    return [floor = std::pow(10.0, dbfs / 20)](double sample) { return std::abs(sample) > floor; };
  };
  const auto first = std::find_if(sound.begin(), sound.end(), above(-50));
  if (first == sound.end()) return sound;
  const std::size_t from = static_cast<std::size_t>(first - sound.begin());
  const std::size_t start = from - std::min(from, Samples(0.005));
  const auto last = std::find_if(sound.rbegin(), sound.rend(), above(-44)).base();
  const std::size_t fadeFrom = std::max(from, static_cast<std::size_t>(last - sound.begin()));
  const std::size_t end = std::min(sound.size(), fadeFrom + Samples(0.08));

  Sound trimmed(sound.begin() + static_cast<std::ptrdiff_t>(start),
                sound.begin() + static_cast<std::ptrdiff_t>(end));
  const std::size_t in = std::min(Samples(0.002), trimmed.size() / 4);
  for (std::size_t i = 0; i < in; ++i) trimmed[i] *= Ease((i + 0.5) / static_cast<double>(in));
  const std::size_t out = std::max(end - fadeFrom, std::min(Samples(0.01), trimmed.size() / 4));
  for (std::size_t i = 0; i < out && i < trimmed.size(); ++i) {
    trimmed[trimmed.size() - 1 - i] *= Ease((i + 0.5) / static_cast<double>(out));
  }
  return trimmed;
}

}  // namespace

Sound Finish(Sound sound, double lufs) {
  sound = loudness::HighPass(kRate, 25, 0.7071067811865476).Filter(sound);
  // Nothing right under the Nyquist frequency either: there the samples say least about the
  // peaks between them. An eighth-order Butterworth low-pass at 10 kHz.
  for (double q :
       {0.5097955791041592, 0.6013448869350453, 0.8999762231364156, 2.5629154477415055}) {
    sound = LowPassSection(10000, q).Filter(sound);
  }
  // Trimming needs the level to know what is faint: roughly first, exactly after, as the
  // loudness depends a little on where the measuring blocks fall.
  const double rough = loudness::Integrated(sound, kRate);
  if (!std::isfinite(rough)) return sound;
  sound = Levelled(Trimmed(Scaled(sound, std::pow(10.0, (lufs - rough) / 20))), lufs);
  // The limiter may have held down the peaks of a lopsided wave on one side only, which leaves
  // an offset of its own: the high-pass takes it out, and the peaks it moves are seen to again.
  return Levelled(loudness::HighPass(kRate, 25, 0.7071067811865476).Filter(sound), lufs);
}

std::string WavBytes(const Sound& sound) {
  const auto dataBytes = static_cast<uint32_t>(sound.size() * 2);
  std::string bytes = "RIFF";
  PutLittleEndian(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  PutLittleEndian(bytes, 16, 4);     // format chunk size
  PutLittleEndian(bytes, 1, 2);      // PCM
  PutLittleEndian(bytes, 1, 2);      // mono
  PutLittleEndian(bytes, kRate, 4);  // samples a second
  PutLittleEndian(bytes, kRate * 2, 4);
  PutLittleEndian(bytes, 2, 2);   // bytes a sample
  PutLittleEndian(bytes, 16, 2);  // bits a sample
  bytes += "data";
  PutLittleEndian(bytes, dataBytes, 4);
  for (double sample : sound) {
    const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767));
    PutLittleEndian(bytes, static_cast<uint16_t>(value), 2);
  }
  return bytes;
}

}  // namespace rw::synth
