// The farm along the highway, and the driver asleep in the cab.

#include "cues.h"

namespace rw::synth {
namespace {

Curve Fixed(double value) {
  return [value](double) { return value; };
}

// A voiced call: a buzzing source at a moving pitch, shaped into a vowel by three formants.
Sound Call(double seconds, Wave wave, const Curve& pitch, const Curve& level, const Curve& f1,
           const Curve& f2, const Curve& f3) {
  return Formants(Tone(seconds, wave, pitch, level), f1, f2, f3);
}

// One snoring breath: the soft palate fluttering on the way in, a sigh on the way out.
Sound Breath(Noise& noise, double inhale, double flutter, double depth, double exhale) {
  Sound breath = Band(
      NoiseBurst(inhale, noise,
                 [=](double t) {
                   return std::sin(kPi * t / inhale) *
                          (1 - depth + depth * (0.5 + 0.5 * std::sin(kTwoPi * flutter * t)));
                 }),
      [=](double t) { return 420 + 120 * t / inhale; }, 2);
  Mix(breath,
      Tone(inhale, PulseWave, flutter,
           [=](double t) { return 0.25 * depth * std::sin(kPi * t / inhale); }),
      0);
  Sound sigh =
      Band(NoiseBurst(exhale, noise, [=](double t) { return 0.3 * std::sin(kPi * t / exhale); }),
           1100, 1.5);
  Mix(breath, sigh, inhale + 0.15);
  LowPass(breath, 2500);
  return breath;
}

}  // namespace

// A moo: a low, rising and falling "mmm-ooo", closed lips opening into the vowel.
Sound Bull() {
  constexpr double kLength = 1.8;
  Sound moo = Call(
      kLength, SawWave, [](double t) { return 105 + 30 * std::sin(kPi * t / kLength) - 10 * t; },
      Swell(kLength, 0.25, 0.4), Glide(250, 350, 0.6), Glide(600, 850, 0.6), Fixed(2300));
  LowPass(moo, 1500);
  return moo;
}

// Three oinks: short nasal grunts, each one falling.
Sound Hog() {
  Sound hog;
  Noise noise(5201);
  for (double at : {0.0, 0.3, 0.55}) {
    Sound oink = Call(0.2, PulseWave, Glide(200, 140, 0.2), Swell(0.2, 0.015, 0.08), Fixed(450),
                      Fixed(1150), Fixed(2600));
    Mix(oink, Band(NoiseBurst(0.2, noise, Swell(0.2, 0.01, 0.1, 0.4)), 500, 2), 0);
    Mix(hog, oink, at);
  }
  Drive(hog, 2);
  return hog;
}

// A neigh: a high whinny trilling as it falls, and a snort to end it.
Sound Horse() {
  constexpr double kLength = 1.4;
  Sound neigh = Call(
      kLength, SawWave,
      [](double t) { return (850 - 300 * t / kLength) * (1 + 0.1 * std::sin(kTwoPi * 11 * t)); },
      [](double t) {
        return Swell(kLength, 0.06, 0.5)(t) * (0.75 + 0.25 * std::sin(kTwoPi * 11 * t));
      },
      Glide(500, 800, kLength), Glide(2200, 1300, kLength), Fixed(3000));
  Noise noise(5301);
  Sound snort = Band(NoiseBurst(0.25, noise, Swell(0.25, 0.01, 0.2)), 700, 1.2);
  Mix(neigh, snort, kLength + 0.1, 0.6);
  return neigh;
}

// Clucks, then the indignant "ba-gawk".
Sound Chicken() {
  Sound hen;
  Noise noise(5401);
  for (int i = 0; i < 5; ++i) {
    Sound cluck = Call(0.07, PulseWave, Glide(480, 420, 0.07), Swell(0.07, 0.005, 0.04), Fixed(800),
                       Fixed(1700), Fixed(3000));
    Mix(cluck, Band(NoiseBurst(0.03, noise, Strike(0.01)), 1200, 2), 0, 0.5);
    Mix(hen, cluck, i * 0.16 + noise.Between(0, 0.03));
  }
  Mix(hen,
      Call(
          0.45, SawWave, [](double t) { return t < 0.1 ? 520 : 900 - 500 * (t - 0.1); },
          Swell(0.45, 0.01, 0.15), Fixed(900), Fixed(1900), Fixed(3100)),
      0.95);
  return hen;
}

// Two sharp barks and a smaller third.
Sound Dog() {
  Sound dog;
  Noise noise(5501);
  const std::pair<double, double> barks[] = {{0.0, 1.0}, {0.32, 1.0}, {0.75, 0.7}};
  for (auto [at, loud] : barks) {
    Sound bark = Call(0.17, SawWave, Glide(560, 330, 0.17), Swell(0.17, 0.008, 0.1), Fixed(650),
                      Fixed(1500), Fixed(2700));
    Mix(bark, Band(NoiseBurst(0.17, noise, Strike(0.05, 0.5)), 1000, 1), 0);
    Mix(dog, bark, at, loud);
  }
  Drive(dog, 2.5);
  return dog;
}

// A bleat: "baa" with the lamb's quaver.
Sound Lamb() {
  constexpr double kLength = 1.0;
  return Call(
      kLength, SawWave, [](double t) { return 340 * (1 + 0.07 * std::sin(kTwoPi * 7 * t)); },
      [](double t) {
        return Swell(kLength, 0.05, 0.35)(t) * (0.8 + 0.2 * std::sin(kTwoPi * 7 * t));
      },
      Glide(300, 750, 0.08), Glide(900, 1150, 0.08), Fixed(2500));
}

Sound Snore() {
  Noise noise(5601);
  Sound snore;
  Mix(snore, Breath(noise, 1.1, 30, 0.8, 0.7), 0);
  Mix(snore, Breath(noise, 1.2, 28, 0.8, 0.7), 2.1);
  return snore;
}

// The big one: slower, deeper rattle, and a snort at the end of the second breath.
Sound BigSnore() {
  Noise noise(5701);
  Sound snore;
  Mix(snore, Breath(noise, 1.3, 21, 1.0, 0.6), 0);
  Mix(snore, Breath(noise, 1.4, 19, 1.0, 0.5), 2.2);
  Sound snort = Band(NoiseBurst(0.18, noise, Swell(0.18, 0.01, 0.12)), 300, 1.5);
  Mix(snore, snort, 3.6, 0.8);
  return snore;
}

// Light sleep: a faint flutter and a whistle through the nose on the way out.
Sound SoftSnore() {
  Noise noise(5801);
  Sound snore;
  for (double at : {0.0, 2.0}) {
    Mix(snore, Breath(noise, 1.0, 36, 0.4, 0.8), at, 0.6);
    Mix(snore,
        Tone(
            0.7, SineWave, [](double t) { return 1350 + 150 * t; }, Swell(0.7, 0.2, 0.3, 0.15)),
        at + 1.15);
  }
  return snore;
}

}  // namespace rw::synth
