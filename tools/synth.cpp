#include "synth.h"

#include <algorithm>

namespace rw::synth {
namespace {

void PutLittleEndian(std::string& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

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

}  // namespace

double SineWave(double phase) { return std::sin(kTwoPi * phase); }
double SawWave(double phase) { return 2 * phase - 1; }
double SquareWave(double phase) { return phase < 0.5 ? 1 : -1; }
double TriangleWave(double phase) { return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; }
double PulseWave(double phase) { return phase < 0.12 ? 1 : -0.136; }

Sound Tone(double seconds, Wave wave, const Curve& hertz, const Curve& level) {
  Sound sound(Samples(seconds));
  double phase = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double t = Seconds(i);
    sound[i] = wave(phase) * level(t);
    phase += hertz(t) / kRate;
    phase -= std::floor(phase);
  }
  return sound;
}

Sound Tone(double seconds, Wave wave, double hertz, const Curve& level) {
  return Tone(
      seconds, wave, [hertz](double) { return hertz; }, level);
}

Sound NoiseBurst(double seconds, Noise& noise, const Curve& level) {
  Sound sound(Samples(seconds));
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = noise.Next() * level(Seconds(i));
  return sound;
}

Sound Rumble(double seconds, Noise& noise) {
  Sound sound(Samples(seconds));
  double walk = 0;
  for (auto& sample : sound) {
    walk = walk * 0.995 + noise.Next() * 0.1;
    sample = walk;
  }
  return sound;
}

Curve Swell(double length, double attack, double release, double peak) {
  return [=](double t) {
    if (t < 0 || t > length) return 0.0;
    if (t < attack) return peak * t / attack;
    if (t > length - release) return peak * (length - t) / release;
    return peak;
  };
}

Curve Strike(double tau, double peak) {
  return [=](double t) { return t < 0 ? 0.0 : peak * std::exp(-t / tau); };
}

Curve Glide(double from, double to, double length) {
  return [=](double t) { return t >= length ? to : from + (to - from) * t / length; };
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

Sound Band(const Sound& source, const Curve& hertz, double q) {
  Resonator resonator;
  Sound sound(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    sound[i] = resonator.Process(source[i], hertz(Seconds(i)), q);
  }
  return sound;
}

Sound Band(const Sound& source, double hertz, double q) {
  return Band(
      source, [hertz](double) { return hertz; }, q);
}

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

void Drive(Sound& sound, double amount) {
  for (auto& sample : sound) sample = std::tanh(amount * sample) / std::tanh(amount);
}

void FadeEnds(Sound& sound, double seconds) {
  const std::size_t n = std::min(Samples(seconds), sound.size() / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const double gain = static_cast<double>(i) / static_cast<double>(n);
    sound[i] *= gain;
    sound[sound.size() - 1 - i] *= gain;
  }
}

void Normalize(Sound& sound, double peak) {
  double loudest = 0;
  for (double sample : sound) loudest = std::max(loudest, std::abs(sample));
  if (loudest > 0) {
    for (auto& sample : sound) sample *= peak / loudest;
  }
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
