// The farm along the highway, and the driver asleep in the cab.

#include "cues.h"

namespace rw::synth {
namespace {

// A voiced call: a buzzing source at a moving pitch, shaped into a vowel by three formants.
Sound Call(double seconds, Wave wave, const Curve& pitch, const Curve& level, const Curve& f1,
           const Curve& f2, const Curve& f3) {
  return Formants(Tone(seconds, wave, pitch, level), f1, f2, f3);
}

// A snoring breath in: the soft palate fluttering in the airstream.
Sound Inhale(Noise& noise, double seconds, double flutter, double depth) {
  Sound breath = Band(
      NoiseBurst(seconds, noise,
                 [=](double t) {
                   return std::sin(kPi * t / seconds) *
                          (1 - depth + depth * (0.5 + 0.5 * std::sin(kTwoPi * flutter * t)));
                 }),
      [=](double t) { return 420 + 120 * t / seconds; }, 2);
  Mix(breath,
      Tone(seconds, Wave::kPulse, flutter,
           [=](double t) { return 0.25 * depth * std::sin(kPi * t / seconds); }),
      0);
  LowPass(breath, 2500);
  Smear(breath, 100, 1500, 4);  // the throat blurs the flutter's clicks into a rattle
  return breath;
}

// The sigh of the breath going out, softer than the snore that drew it in.
Sound Exhale(Noise& noise, double seconds) {
  return Band(
      NoiseBurst(seconds, noise, [=](double t) { return 0.12 * std::sin(kPi * t / seconds); }),
      1100, 1.5);
}

// The air moving in and out all the while, faint, so the sleeper is never dead quiet; it
// swells a little in the long pause between the snores.
Sound Breathing(Noise& noise, double seconds, double period, double level) {
  Sound air = Band(NoiseBurst(seconds, noise,
                              [=](double t) {
                                const double s = std::sin(kPi * t / period);
                                return level * (0.6 + 0.4 * s * s);
                              }),
                   800, 0.7);
  FadeEnds(air, 0.3);
  return air;
}

}  // namespace

// A bull's bellow: low and rough, lips closed on a hummed "mmm" that opens into a long "ooo",
// the pitch rising a little and sinking away.
Sound Bull() {
  constexpr double kLength = 2.0;
  Noise noise(5101);
  const Curve jitter = Wander(noise, 40, kLength);
  const Curve throb = Wander(noise, 28, kLength);
  auto pitch = [jitter](double t) {
    const double contour = t < 0.6 ? 85 + 15 * t / 0.6 : 100 - 20 * (t - 0.6) / (kLength - 0.6);
    return contour * (1 + 0.03 * jitter(t));
  };
  // The roughness: the loudness shudders from one period to the next, and a weaker voice an
  // octave down rattles under the main one.
  auto level = [throb](double t) { return Swell(kLength, 0.25, 0.5)(t) * (1 + 0.45 * throb(t)); };
  Sound voice = Tone(kLength, Wave::kSaw, pitch, level);
  Mix(voice,
      Tone(
          kLength, Wave::kSaw, [pitch](double t) { return pitch(t) / 2; },
          [level](double t) { return 0.3 * level(t); }),
      0);
  Mix(voice, Band(NoiseBurst(kLength, noise, Swell(kLength, 0.3, 0.5, 0.15)), 1200, 0.8), 0);

  // "Mmm": the closed mouth lets little but a low murmur through. "Ooo": the lips part.
  Sound closed = AtRms(Band(voice, 230, 3), 0.6);
  Sound open = AtRms(Formants(voice, Glide(300, 380, 0.8), Glide(620, 780, 0.8), Steady(2200)), 1);
  auto opening = [](double t) { return std::clamp((t - 0.15) / 0.45, 0.0, 1.0); };
  Shape(closed, [opening](double t) { return 1 - opening(t); });
  Shape(open, opening);
  Sound moo = closed;
  Mix(moo, open, 0);
  LowPass(moo, 2500);
  return moo;
}

// Three oinks: short nasal grunts, each one falling.
Sound Hog() {
  Sound hog;
  Noise noise(5201);
  for (double at : {0.0, 0.3, 0.55}) {
    Sound oink = Call(0.2, Wave::kPulse, Glide(200, 140, 0.2), Swell(0.2, 0.015, 0.08), Steady(450),
                      Steady(1150), Steady(2600));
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
      kLength, Wave::kSaw,
      [](double t) { return (850 - 300 * t / kLength) * (1 + 0.1 * std::sin(kTwoPi * 11 * t)); },
      [](double t) {
        return Swell(kLength, 0.06, 0.5)(t) * (0.75 + 0.25 * std::sin(kTwoPi * 11 * t));
      },
      Glide(500, 800, kLength), Glide(2200, 1300, kLength), Steady(3000));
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
    Sound cluck = Call(0.07, Wave::kPulse, Glide(480, 420, 0.07), Swell(0.07, 0.005, 0.04),
                       Steady(800), Steady(1700), Steady(3000));
    Mix(cluck, Band(NoiseBurst(0.03, noise, Strike(0.01)), 1200, 2), 0, 0.5);
    Mix(hen, cluck, i * 0.16 + noise.Between(0, 0.03));
  }
  Mix(hen,
      Call(
          0.45, Wave::kSaw, [](double t) { return t < 0.1 ? 520 : 900 - 500 * (t - 0.1); },
          Swell(0.45, 0.01, 0.15), Steady(900), Steady(1900), Steady(3100)),
      0.95);
  return hen;
}

// Two sharp barks and a smaller third.
Sound Dog() {
  Sound dog;
  Noise noise(5501);
  const std::pair<double, double> barks[] = {{0.0, 1.0}, {0.3, 1.0}, {0.62, 0.7}};
  for (auto [at, loud] : barks) {
    Sound bark = Call(0.17, Wave::kSaw, Glide(560, 330, 0.17), Swell(0.17, 0.008, 0.1), Steady(650),
                      Steady(1500), Steady(2700));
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
      kLength, Wave::kSaw, [](double t) { return 340 * (1 + 0.07 * std::sin(kTwoPi * 7 * t)); },
      [](double t) {
        return Swell(kLength, 0.05, 0.35)(t) * (0.8 + 0.2 * std::sin(kTwoPi * 7 * t));
      },
      Glide(300, 750, 0.08), Glide(900, 1150, 0.08), Steady(2500));
}

// A sleeper breathes 12 to 18 times a minute: each snore cue holds two snoring breaths about
// four seconds apart, with the faint air of the breathing between them.
Sound Snore() {
  constexpr double kPeriod = 3.75;
  Noise noise(5601);
  Sound snore = Breathing(noise, 4.9, kPeriod, 0.035);
  Mix(snore, Inhale(noise, 1.2, 30, 0.8), 0);
  Mix(snore, Exhale(noise, 1.0), 1.35);
  Mix(snore, Inhale(noise, 1.1, 28, 0.8), kPeriod);
  return snore;
}

// The big one: slower, deeper rattle, and a snort at the end of the second breath.
Sound BigSnore() {
  constexpr double kPeriod = 3.6;
  Noise noise(5701);
  Sound snore = Breathing(noise, 4.95, kPeriod, 0.04);
  Mix(snore, Inhale(noise, 1.3, 21, 1.0), 0);
  Mix(snore, Exhale(noise, 0.8), 1.45);
  Mix(snore, Inhale(noise, 1.15, 19, 1.0), kPeriod);
  Sound snort = Band(NoiseBurst(0.18, noise, Swell(0.18, 0.01, 0.12)), 300, 1.5);
  Mix(snore, snort, kPeriod + 1.0, 0.8);
  return snore;
}

// Light sleep: a faint flutter and a whistle through the nose on the way out.
Sound SoftSnore() {
  constexpr double kPeriod = 3.8;
  Noise noise(5801);
  Sound snore = Breathing(noise, 4.9, kPeriod, 0.03);
  Mix(snore, Inhale(noise, 1.0, 36, 0.4), 0, 0.6);
  Mix(snore, Exhale(noise, 0.8), 1.15, 0.2);
  Mix(snore,
      Tone(
          0.7, Wave::kSine, [](double t) { return 1350 + 150 * t; }, Swell(0.7, 0.2, 0.3, 0.025)),
      1.15);
  Mix(snore, Inhale(noise, 1.0, 36, 0.4), kPeriod, 0.6);
  return snore;
}

}  // namespace rw::synth
