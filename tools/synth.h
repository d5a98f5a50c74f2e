#pragma once
// A small sound kit for making the game's cues from nothing: oscillators with moving pitch,
// seeded noise, envelopes, resonant filters and a mixer. Everything is plain arithmetic on
// doubles with fixed seeds, so the same build writes the same bytes every time.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rw::synth {

inline constexpr int kRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;

using Sound = std::vector<double>;
// A value that moves with time in seconds: a pitch, a loudness, a filter frequency.
using Curve = std::function<double(double)>;

inline std::size_t Samples(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * kRate));
}
inline double Seconds(std::size_t sample) { return static_cast<double>(sample) / kRate; }

// White noise from a fixed seed: xorshift32, uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }
  // Uniform in [low, high).
  double Between(double low, double high) { return low + (high - low) * (Next() + 1) / 2; }

 private:
  uint32_t state_;
};

// Waveforms over one cycle, phase in [0, 1).
double SineWave(double phase);
double SawWave(double phase);
double SquareWave(double phase);
double TriangleWave(double phase);
// A narrow pulse: buzzy, voice-like sources for the animals and the radio.
double PulseWave(double phase);

using Wave = double (*)(double);

// A tone of `seconds` whose pitch follows `hertz` and loudness follows `level`.
Sound Tone(double seconds, Wave wave, const Curve& hertz, const Curve& level);
Sound Tone(double seconds, Wave wave, double hertz, const Curve& level);
// Noise shaped by `level`.
Sound NoiseBurst(double seconds, Noise& noise, const Curve& level);
// Brown noise: the low rumble of tyres and road.
Sound Rumble(double seconds, Noise& noise);

// Envelopes. A rise of `attack`, a hold, and a fall of `release`, over `length` seconds.
Curve Swell(double length, double attack, double release, double peak = 1);
// A strike: instant start, exponential fall with time constant `tau`.
Curve Strike(double tau, double peak = 1);
// A straight glide from `from` to `to` over `length` seconds, then held.
Curve Glide(double from, double to, double length);
// Multiply two curves.
Curve Times(Curve a, Curve b);

// Filters, in place.
void LowPass(Sound& sound, double hertz);
void HighPass(Sound& sound, double hertz);
// A resonant band around a moving centre: formants, radio bands, squeals.
Sound Band(const Sound& source, const Curve& hertz, double q);
Sound Band(const Sound& source, double hertz, double q);
// Vowel-like colour: the source through three formants summed.
Sound Formants(const Sound& source, const Curve& f1, const Curve& f2, const Curve& f3);

// Mixing and shaping.
void Mix(Sound& into, const Sound& sound, double atSeconds, double gain = 1);
Sound Scaled(Sound sound, double gain);
// Soft clipping, the crunch of a small radio speaker.
void Drive(Sound& sound, double amount);
// Short fades at both ends so no cue starts or stops with a click.
void FadeEnds(Sound& sound, double seconds);
// Bring the loudest sample to `peak`.
void Normalize(Sound& sound, double peak = 0.85);

// The cue as a PCM WAV file: mono, 16-bit, kRate samples a second.
std::string WavBytes(const Sound& sound);

}  // namespace rw::synth
