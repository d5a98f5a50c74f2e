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

// Every cue is brought to this integrated loudness (LUFS), give or take the lift of its recipe,
// so that no cue startles the player and none is lost.
inline constexpr double kTargetLoudness = -16;
// No peak goes above this (dBFS), counting the true peaks between the samples: room under full
// scale for the player's resampling.
inline constexpr double kPeakCeiling = -1.5;

using Sound = std::vector<double>;
// A value that moves with time in seconds: a pitch, a loudness, a filter frequency.
using Curve = std::function<double(double)>;

inline std::size_t Samples(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * kRate));
}
inline double Seconds(std::size_t sample) { return static_cast<double>(sample) / kRate; }

// White noise from a fixed seed: xorshift32, uniform in [-1, 1). Each draw is taken in a
// statement of its own, never two in the arguments of one call: the language leaves their
// order to the compiler, and every compiler must write the same cues.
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

// The waveforms. All but the sine are built from their harmonics, and only those under the
// Nyquist frequency, faded out as they near it: a high note never folds back as a false one.
// Full scale is 1; the pulse is a narrow, buzzy one (a voice-like source for the animals).
enum class Wave { kSine, kTriangle, kSaw, kSquare, kPulse };

// A tone of `seconds` whose pitch follows `hertz` and loudness follows `level`. Like every
// piece of sound the kit makes, it eases in over half a millisecond and out over its last
// 10 ms (a quarter of it when shorter), so a piece never starts or stops with a click.
Sound Tone(double seconds, Wave wave, const Curve& hertz, const Curve& level);
Sound Tone(double seconds, Wave wave, double hertz, const Curve& level);
// Noise shaped by `level`, eased in and out like a tone.
Sound NoiseBurst(double seconds, Noise& noise, const Curve& level);
// Brown noise: the low rumble of tyres and road.
Sound Rumble(double seconds, Noise& noise);

// Envelopes. A rise of `attack`, a hold, and a fall of `release`, over `length` seconds; the
// rise and the fall follow a half cosine, smooth at both ends.
Curve Swell(double length, double attack, double release, double peak = 1);
// A strike: a rise of a millisecond, then an exponential fall with time constant `tau`.
Curve Strike(double tau, double peak = 1);
// How long a strike of time constant `tau` takes to die away 70 dB, out of hearing.
inline double RingTime(double tau) { return 8 * tau; }
// A straight glide from `from` to `to` over `length` seconds, then held.
Curve Glide(double from, double to, double length);
// A value held still.
Curve Steady(double value);
// A smooth random wander in [-1, 1], a new turn `perSecond` times a second, for `seconds`:
// the unsteadiness of a voice, a squeal, a motor.
Curve Wander(Noise& noise, double perSecond, double seconds);
// Multiply two curves.
Curve Times(Curve a, Curve b);

// Filters. The one-pole low-pass and high-pass work in place and are gentle (6 dB an octave).
void LowPass(Sound& sound, double hertz);
void HighPass(Sound& sound, double hertz);
// Second-order Butterworth sections (12 dB an octave), in place.
void SteepLowPass(Sound& sound, double hertz);
void SteepHighPass(Sound& sound, double hertz);
// All-pass sections spread from `fromHertz` to `toHertz`: every partial keeps its strength but
// each is turned by its own phase, so a train of knocks loses its spikes and keeps its sound.
void Smear(Sound& sound, double fromHertz, double toHertz, int sections);
// A resonant band around a moving centre: formants, radio bands, squeals. The result runs on
// past the source for as long as the resonance takes to ring out.
Sound Band(const Sound& source, const Curve& hertz, double q);
Sound Band(const Sound& source, double hertz, double q);
// Vowel-like colour: the source through three formants summed.
Sound Formants(const Sound& source, const Curve& f1, const Curve& f2, const Curve& f3);

// Mixing and shaping.
void Mix(Sound& into, const Sound& sound, double atSeconds, double gain = 1);
Sound Scaled(Sound sound, double gain);
// The root-mean-square level, and the sound scaled to a given one: for balancing the parts of
// a cue against each other.
double Rms(const Sound& sound);
Sound AtRms(Sound sound, double rms);
// Multiply by a curve over time.
void Shape(Sound& sound, const Curve& level);
// Soft clipping, the crunch of a small radio speaker.
void Drive(Sound& sound, double amount);
// Half-cosine fades of `seconds` at both ends, for sounds that come and go slowly.
void FadeEnds(Sound& sound, double seconds);

// The last steps every cue goes through: the sub-audible bass and any offset taken out (a
// gentle high-pass at 25 Hz), the cue brought to `loudness` (LUFS) with its true peaks held
// under the ceiling by a look-ahead limiter, silence at either end trimmed and the ends eased.
Sound Finish(Sound sound, double loudness);

// The cue as a PCM WAV file: mono, 16-bit, kRate samples a second.
std::string WavBytes(const Sound& sound);

}  // namespace rw::synth
