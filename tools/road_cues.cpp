// The sounds of the road: horns, sirens, the CB radio and the rig rolling down the highway.

#include "cues.h"

namespace rw::synth {
namespace {

// A chord of brassy tones with the little upward lurch an air horn makes as the valve opens.
Sound HornChord(double seconds, std::initializer_list<double> notes, double cutoff) {
  Sound chord;
  double detune = 1.0;
  for (double note : notes) {
    const double hz = note * detune;
    detune += 0.003;
    Mix(chord,
        Tone(
            seconds, Wave::kSaw, [hz](double t) { return hz * (1 - 0.05 * std::exp(-t / 0.04)); },
            Swell(seconds, 0.04, 0.08)),
        0, 0.4);
  }
  LowPass(chord, cutoff);
  LowPass(chord, cutoff * 1.5);
  return chord;
}

// The car horn's "bap": two notes a major third apart, one short blow.
Sound CarHorn() {
  Sound bap;
  Mix(bap, Tone(0.3, Wave::kSquare, 405, Swell(0.3, 0.01, 0.05)), 0, 0.5);
  Mix(bap, Tone(0.3, Wave::kSquare, 508, Swell(0.3, 0.01, 0.05)), 0, 0.5);
  LowPass(bap, 2500);
  return bap;
}

// Another vehicle down the road: duller, with a few late, soft copies off the open country.
Sound Distant(Sound sound) {
  LowPass(sound, 2200);
  Sound far = sound;
  Mix(far, sound, 0.11, 0.35);
  Mix(far, sound, 0.23, 0.2);
  return far;
}

// A voice on the CB: a buzzing source moved through vowels, squeezed into a small radio band.
Sound RadioVoice(double seconds, double pitch, uint32_t seed) {
  Noise noise(seed);
  const int syllables = static_cast<int>(seconds * 5);
  std::vector<double> f1(syllables + 1), f2(syllables + 1), lift(syllables + 1);
  for (int i = 0; i <= syllables; ++i) {
    f1[i] = noise.Between(300, 800);
    f2[i] = noise.Between(900, 2300);
    lift[i] = noise.Between(0.85, 1.2);
  }
  const double syllable = seconds / syllables;
  auto at = [=](const std::vector<double>& v) {
    return
        [=](double t) { return v[std::min(v.size() - 1, static_cast<std::size_t>(t / syllable))]; };
  };
  Sound source = Tone(
      seconds, Wave::kPulse,
      [=](double t) { return pitch * at(lift)(t) * (1 + 0.04 * std::sin(9 * t)); },
      [=](double t) {
        const double inSyllable = std::fmod(t, syllable) / syllable;
        return std::sin(kPi * inSyllable) * (inSyllable < 0.85 ? 1 : 0.2);
      });
  Sound voice = Formants(source, at(f1), at(f2), Steady(2600));
  Mix(voice, NoiseBurst(seconds, noise, Swell(seconds, 0.01, 0.01, 0.08)), 0);
  // The small speaker's crunch first, then its narrow band, which also takes the crunch's
  // highest overtones away again.
  Drive(voice, 3);
  HighPass(voice, 350);
  SteepLowPass(voice, 2800);
  return voice;
}

// The hiss a CB gives when the squelch opens or closes.
Sound Squelch(double seconds, uint32_t seed) {
  Noise noise(seed);
  Sound hiss = NoiseBurst(seconds, noise, Swell(seconds, 0.005, seconds * 0.4));
  HighPass(hiss, 500);
  LowPass(hiss, 4000);
  return hiss;
}

// What a rig at highway speed sounds like from the cab: the engine's drone, the tyres' roar on
// the asphalt (300 Hz to a few kHz), the wind along the cab in slow gusts, and the deep rumble
// of the road underneath.
Sound RoadBed(double seconds, uint32_t seed) {
  Noise noise(seed);
  Sound road =
      AtRms(EngineDrone(seconds, noise, [](double t) { return 72 + 2 * std::sin(1.3 * t); }), 1);

  Sound tyres = NoiseBurst(seconds, noise, [](double t) {
    return 1 + 0.15 * std::sin(kTwoPi * 23 * t);  // the tread pattern
  });
  SteepHighPass(tyres, 350);
  SteepLowPass(tyres, 2500);
  Mix(road, AtRms(tyres, 0.55), 0);

  const double gustPhase = noise.Between(0, kTwoPi);
  Sound wind = NoiseBurst(seconds, noise, [gustPhase](double t) {
    return 0.6 + 0.4 * std::sin(kTwoPi * 0.35 * t + gustPhase);
  });
  SteepHighPass(wind, 1000);
  SteepLowPass(wind, 4000);
  Mix(road, AtRms(wind, 0.22), 0);

  Sound rumble = Rumble(seconds, noise);
  LowPass(rumble, 150);
  Mix(road, AtRms(rumble, 0.7), 0);
  return road;
}

}  // namespace

// Every other cylinder a little weaker and every stroke a little uneven: that gives the drone
// its grain.
Sound EngineDrone(double seconds, Noise& noise, const Curve& firing) {
  Sound strokes(Samples(seconds));
  bool weak = false;
  for (double t = 0; Samples(t) < strokes.size(); weak = !weak) {
    strokes[Samples(t)] += (weak ? 0.8 : 1.0) * (1 + 0.2 * noise.Next());
    t += (1 + 0.01 * noise.Next()) / firing(t);
  }
  Sound engine = AtRms(Band(strokes, 95, 1.5), 1);
  Mix(engine, AtRms(Band(strokes, 310, 2.5), 0.8), 0);
  Mix(engine, AtRms(Band(strokes, 700, 3), 0.5), 0);
  SteepLowPass(engine, 1000);
  SteepLowPass(engine, 1000);
  // The exhaust's long pipe blurs each knock a little: the same drone, less spiky.
  Smear(engine, 120, 1000, 4);
  return engine;
}

Sound Horn() {
  Sound horn = HornChord(1.3, {311, 370, 440}, 2400);
  FadeEnds(horn, 0.01);
  return horn;
}

Sound Horn2() {
  Sound horn;
  Mix(horn, HornChord(0.7, {220, 277, 330}, 2000), 0);
  Mix(horn, HornChord(1.1, {220, 277, 330}, 2000), 0.9);
  return horn;
}

Sound Bap() { return CarHorn(); }

// The long wail: up and down, slow.
Sound Siren1() {
  return Tone(
      4.0, Wave::kTriangle, [](double t) { return 650 + 700 * (0.5 - 0.5 * std::cos(kPi * t)); },
      Swell(4.0, 0.2, 0.3));
}

// The yelp: quick sweeps, each rising fast and dropping.
Sound Siren2() {
  return Tone(
      3.0, Wave::kTriangle,
      [](double t) {
        const double cycle = std::fmod(t, 0.3) / 0.3;
        return 700 + 800 * (cycle < 0.7 ? cycle / 0.7 : (1 - cycle) / 0.3);
      },
      Swell(3.0, 0.05, 0.2));
}

// Hi-lo: two notes, back and forth.
Sound Siren3() {
  Sound siren = Tone(
      3.2, Wave::kSquare, [](double t) { return std::fmod(t, 0.8) < 0.4 ? 960.0 : 770.0; },
      Swell(3.2, 0.02, 0.1, 0.6));
  LowPass(siren, 2200);
  return siren;
}

Sound RadioChatter() {
  Sound radio = Squelch(0.15, 1901);
  Mix(radio, RadioVoice(1.0, 120, 1902), 0.12);
  Mix(radio, RadioVoice(0.8, 165, 1903), 1.25, 0.9);
  Mix(radio, Squelch(0.25, 1904), 2.1);
  return radio;
}

Sound RadioCall() {
  Sound radio = Squelch(0.12, 1911);
  Mix(radio, RadioVoice(1.0, 135, 1912), 0.1);
  Mix(radio, Squelch(0.3, 1913), 1.15);
  return radio;
}

Sound RadioBreak() {
  Sound radio = Squelch(0.45, 2001);
  Mix(radio, Tone(0.12, Wave::kSine, 1000, Swell(0.12, 0.005, 0.01, 0.5)), 0.5);
  Mix(radio, Tone(0.14, Wave::kSine, 1400, Swell(0.14, 0.005, 0.02, 0.5)), 0.62);
  Mix(radio, Squelch(0.2, 2002), 0.85, 0.7);
  return radio;
}

Sound Road() {
  Sound road = RoadBed(3.0, 3001);
  FadeEnds(road, 0.25);
  return road;
}

// The road in the wet: the tyres hissing through the water, the wipers' swish and thump, rain
// ticking on the glass.
Sound RoadInRain() {
  constexpr double kLength = 4.0;
  Sound road = RoadBed(kLength, 3101);
  Noise noise(3102);
  Sound spray =
      NoiseBurst(kLength, noise, [](double t) { return 0.8 + 0.2 * std::sin(kTwoPi * 0.5 * t); });
  SteepHighPass(spray, 1500);
  SteepLowPass(spray, 6000);
  Mix(road, AtRms(spray, 0.35), 0);
  // The wipers and the drops on the glass are right in front of the driver: over the road.
  const double bed = Rms(road);
  for (double stroke = 0.2; stroke < kLength - 0.6; stroke += 0.9) {
    Sound swish = Band(
        NoiseBurst(0.45, noise, [](double t) { return std::sin(kPi * t / 0.45); }),
        [](double t) { return 1800 + 1200 * t; }, 1.2);
    Mix(road, AtRms(swish, 0.9 * bed), stroke);
    // The blade stops against the pillar: a dull knock with a little rattle in it.
    Sound thump = Tone(RingTime(0.015), Wave::kSine, 90, Strike(0.015));
    Mix(thump, Band(NoiseBurst(0.03, noise, Strike(0.006)), 450, 2), 0, 0.6);
    Mix(road, AtRms(thump, 1.2 * bed), stroke + 0.45);
  }
  for (int drop = 0; drop < 60; ++drop) {
    const double at = noise.Between(0, kLength - 0.1);
    Mix(road, AtRms(Band(NoiseBurst(0.01, noise, Strike(0.002)), 3000, 2), 0.8 * bed), at);
  }
  FadeEnds(road, 0.2);
  return road;
}

// A car down the road toots twice.
Sound RoadHorn1() {
  Sound road = RoadBed(3.0, 3201);
  const Sound toot = AtRms(Distant(CarHorn()), 1.2 * Rms(road));
  Mix(road, toot, 1.0);
  Mix(road, toot, 1.4);
  FadeEnds(road, 0.25);
  return road;
}

// A rig somewhere behind blows its air horn, twice.
Sound RoadHorn2() {
  Sound road = RoadBed(3.5, 3301);
  const double bed = Rms(road);
  Mix(road, AtRms(Distant(HornChord(0.6, {220, 277, 330}, 1600)), 1.3 * bed), 0.6);
  Mix(road, AtRms(Distant(HornChord(0.8, {220, 277, 330}, 1600)), 1.3 * bed), 1.6);
  FadeEnds(road, 0.25);
  return road;
}

// A rig coming the other way leans on its horn: loud as it passes, the pitch falling.
Sound RoadHorn3() {
  constexpr double kLength = 4.0;
  Sound road = RoadBed(kLength, 3401);
  auto pass = [](double t) { return std::atan((t - 1.2) * 3) / (kPi / 2); };
  Sound horn;
  for (double note : {277.0, 349.0, 415.0}) {
    Mix(horn,
        Tone(
            2.4, Wave::kSaw, [=](double t) { return note * (1 - 0.06 * pass(t)); },
            [=](double t) { return Swell(2.4, 0.1, 0.4)(t) / (1 + 4 * std::pow(t - 1.2, 2)); }),
        0, 0.3);
  }
  LowPass(horn, 1800);
  Mix(road, AtRms(horn, 1.5 * Rms(road)), 0.6);
  FadeEnds(road, 0.25);
  return road;
}

}  // namespace rw::synth
