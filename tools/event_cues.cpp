// What happens at stops and on the way: crashes and blow-outs, brakes, engines, pumps, money,
// bells and clocks, and the title tune.

#include <array>

#include "cues.h"

namespace rw::synth {
namespace {

// A struck piece of metal: inharmonic partials, the high ones dying first, each left to ring
// until it is out of hearing. Strikes mixed onto a ringing piece add to the ring, as a second
// blow on a real bell does.
Sound Metal(double base, std::initializer_list<double> ratios, double tau, double loud = 1) {
  Sound metal;
  for (double ratio : ratios) {
    const double ring = tau / std::sqrt(ratio);
    Mix(metal, Tone(RingTime(ring), Wave::kSine, base * ratio, Strike(ring, loud)), 0);
    loud *= 0.7;
  }
  return metal;
}

// A bell: a real bell's partials (hum, prime, tierce, quint, nominal...), the hum the longest.
Sound BellStrike(double nominal, double tau) {
  return Metal(nominal / 2, {0.5, 1.0, 1.183, 1.506, 2.0, 2.514, 2.662, 3.011}, tau);
}

// A short knock of noise through a band: clacks, clicks, thumps.
Sound Knock(Noise& noise, double hertz, double tau, double q = 1.5) {
  return Band(NoiseBurst(RingTime(tau), noise, Strike(tau)), hertz, q);
}

Sound Hiss(Noise& noise, double seconds, const Curve& level, double from) {
  Sound hiss = NoiseBurst(seconds, noise, level);
  HighPass(hiss, from);
  HighPass(hiss, from);
  return hiss;
}

// One firing stroke of a diesel: a low, rough thud, the pop of the exhaust and the clatter of
// the injector on top.
Sound Chug(Noise& noise, double tau) {
  Sound chug = Tone(RingTime(tau), Wave::kSine, Glide(90, 50, 5 * tau), Strike(tau, 0.5));
  Mix(chug, Knock(noise, 250, tau / 2, 1), 0, 1.0);
  Mix(chug, Knock(noise, 550, tau / 3, 1.5), 0, 1.0);
  Mix(chug, Knock(noise, 1900, 0.004, 1), 0.004, 0.8);
  return chug;
}

}  // namespace

// The smash: everything at once across the whole band, dying away over a couple of seconds,
// with the clang of torn metal and glass raining down after.
Sound Crash() {
  Noise noise(7001);
  Sound crash = Tone(RingTime(0.15), Wave::kSine, Glide(70, 35, 0.6), Strike(0.15));
  Mix(crash, NoiseBurst(0.1, noise, Strike(0.012)), 0, 1.2);
  Sound smash = NoiseBurst(2.4, noise, Strike(0.35));
  LowPass(smash, 5000);
  Mix(crash, smash, 0, 0.9);
  const std::pair<double, double> clangs[] = {{0.0, 420}, {0.22, 310}, {0.55, 530}, {1.05, 380}};
  for (auto [at, base] : clangs) {
    Mix(crash, Metal(base, {1.0, 2.76, 5.4, 8.93}, 0.3), at, 0.5);
    Mix(crash, Knock(noise, 1500, 0.02, 0.8), at, 0.8);
  }
  for (int bit = 0; bit < 40; ++bit) {
    const double at = noise.Between(0.2, 2.0);
    const double pitch = noise.Between(3000, 6500);
    Mix(crash, Tone(RingTime(0.012), Wave::kSine, pitch, Strike(0.012)), at, 0.2);
  }
  return crash;
}

// Tyres locked on asphalt: a wavering squeal, falling as the rig slows.
Sound Skid() {
  constexpr double kLength = 1.8;
  Noise noise(7101);
  const Curve jitter = Wander(noise, 20, kLength + 1);
  auto pitch = [=](double t) { return (2100 - 400 * t / kLength) * (1 + 0.03 * jitter(t)); };
  auto level = [=](double t) { return Swell(kLength, 0.03, 0.5)(t) * (0.8 + 0.2 * jitter(t + 1)); };
  Sound skid = Tone(kLength, Wave::kTriangle, pitch, level);
  Mix(skid,
      Tone(
          kLength, Wave::kSine, [=](double t) { return 2 * pitch(t); }, level),
      0, 0.3);
  Mix(skid, Band(NoiseBurst(kLength, noise, level), pitch, 3), 0, 0.8);
  return skid;
}

// A tyre blowing: the bang, the air rushing out, the shredded rubber flapping in the wheel well.
Sound BlowOut() {
  Noise noise(7201);
  // The bang: a few milliseconds of every frequency at once, the crack of the casing and the
  // thump of the air leaving.
  Sound blast = NoiseBurst(RingTime(0.005), noise, Strike(0.005));
  Mix(blast, Band(NoiseBurst(RingTime(0.01), noise, Strike(0.01)), 1400, 0.7), 0, 1.2);
  Mix(blast, Tone(RingTime(0.06), Wave::kSine, Glide(85, 45, 0.3), Strike(0.06)), 0, 0.9);
  // A breath after the bang the air is out and rushing.
  Mix(blast, Hiss(noise, 1.2, Times(Strike(0.45, 0.2), Swell(1.2, 0.04, 0.4)), 1500), 0.03);
  double at = 0.3;
  for (double gap = 0.07; at < 1.7; gap *= 1.08, at += gap) {
    Sound flap = Knock(noise, 220, 0.012);
    Mix(flap, Knock(noise, 900, 0.005, 1), 0, 0.4);
    Mix(blast, flap, at, 0.5 * (1 - (at - 0.3) / 1.7));
  }
  return blast;
}

// Air brakes let go: a click of the valve, then a sharp "psssht".
Sound AirBrakes() {
  Noise noise(7301);
  Sound brakes = Knock(noise, 2500, 0.004);
  Mix(brakes,
      Hiss(
          noise, 1.1,
          [](double t) {
            return (std::exp(-t / 0.09) + 0.4 * std::exp(-t / 0.35)) * Swell(1.1, 0.002, 0.3)(t);
          },
          1800),
      0.02);
  return brakes;
}

// The starter grinds, the engine catches, coughs up to speed and settles to an idle.
Sound DieselStart() {
  Noise noise(7401);
  // The starter motor whines and its gear grinds, slowed by every compression stroke.
  auto cranking = [](double t) {
    return (0.6 + 0.4 * std::sin(kTwoPi * 4.5 * t)) * Swell(1.3, 0.03, 0.12)(t);
  };
  Sound start = Tone(
      1.3, Wave::kSaw, [](double t) { return 170 + 25 * std::sin(kTwoPi * 4.5 * t); },
      [cranking](double t) { return 0.25 * cranking(t); });
  LowPass(start, 2500);
  Sound grind = NoiseBurst(1.3, noise, [cranking](double t) { return 0.25 * cranking(t); });
  SteepHighPass(grind, 1000);
  SteepLowPass(grind, 3500);
  Mix(start, grind, 0);
  double at = 1.2;
  for (double rate = 6; at < 3.4; at += 1 / rate) {
    const double loud = 0.9 * (0.8 + 0.2 * noise.Next());
    Mix(start, Chug(noise, 0.03), at, loud);
    rate = std::min(26.0, rate + 2.2);
  }
  FadeEnds(start, 0.15);
  return start;
}

// A car pulls up on the shoulder: tyres crunching over grit, the brakes squealing higher as it
// slows and letting go as it stops, the body rocking on its springs.
Sound CarStop() {
  constexpr double kLength = 1.6;
  Noise noise(7501);
  auto speed = [](double t) { return std::max(0.0, 1 - t / kLength); };
  // The last of the rolling dies away as the wheels stop turning.
  const Curve rolling = Swell(kLength, 0.02, 0.3);
  Sound stop =
      NoiseBurst(kLength, noise, [=](double t) { return (0.3 + 0.7 * speed(t)) * rolling(t); });
  SteepHighPass(stop, 300);
  SteepLowPass(stop, 2500);
  stop = AtRms(stop, 0.12);
  Sound weight = Rumble(kLength, noise);
  LowPass(weight, 200);
  Shape(weight, [=](double t) { return speed(t); });
  Mix(stop, AtRms(weight, 0.15), 0);
  for (int grit = 0; grit < 70; ++grit) {
    const double when = noise.Between(0, kLength * 0.9);
    Mix(stop, Knock(noise, noise.Between(1500, 3500), 0.0015, 2), when, 0.5 * speed(when));
  }
  constexpr double kSqueal = kLength - 0.06;
  auto squeal = [](double t) {
    return (3000 + 250 * t / kSqueal) * (1 + 0.01 * std::sin(kTwoPi * 6 * t));
  };
  const Curve squealLevel = Swell(kSqueal, 0.3, 0.12, 0.25);
  Mix(stop, Tone(kSqueal, Wave::kSine, squeal, squealLevel), 0);
  Mix(stop,
      Tone(
          kSqueal, Wave::kSine, [=](double t) { return 2 * squeal(t); },
          [=](double t) { return 0.2 * squealLevel(t); }),
      0);
  Sound settle = Tone(RingTime(0.07), Wave::kSine, 65, Strike(0.07));
  Mix(settle, Knock(noise, 350, 0.02, 1.2), 0, 1.0);
  Mix(settle, Knock(noise, 180, 0.03, 1.2), 0.06, 0.6);
  Mix(stop, settle, kLength - 0.08, 0.35);
  return stop;
}

// The impact wrench: the motor whines, the hammer rattles the lug nut loose. Twice.
Sound ImpactWrench() {
  Noise noise(7601);
  Sound wrench;
  for (double at : {0.0, 1.3}) {
    Sound burst = Tone(0.9, Wave::kSaw, Glide(500, 650, 0.9), Swell(0.9, 0.05, 0.05, 0.15));
    LowPass(burst, 3000);
    for (double hit = 0.08; hit < 0.85; hit += 1 / 22.0) {
      Mix(burst, Tone(RingTime(0.006), Wave::kSine, 3200, Strike(0.006)), hit, 0.5);
      Mix(burst, Knock(noise, 1800, 0.003), hit, 0.7);
    }
    Mix(wrench, burst, at);
  }
  return wrench;
}

// A fuel pump: its motor hum, the fuel rushing down the hose, the counter ticking.
Sound FuelPump() {
  constexpr double kLength = 3.0;
  Noise noise(7701);
  Sound pump = Tone(kLength, Wave::kSquare, 120, Steady(0.12));
  LowPass(pump, 400);
  Mix(pump,
      Band(
          NoiseBurst(kLength, noise, [](double t) { return 0.8 + 0.2 * std::sin(kTwoPi * 3 * t); }),
          700, 0.8),
      0, 0.4);
  for (double tick = 0.1; tick < kLength - 0.1; tick += 1 / 6.0)
    Mix(pump, Knock(noise, 3000, 0.002), tick, 0.5);
  FadeEnds(pump, 0.1);
  return pump;
}

// Pouring from a can: glug, glug, glug, each air bubble rising through the spout.
Sound GasCan() {
  Noise noise(7801);
  Sound can = Band(NoiseBurst(2.5, noise, Swell(2.5, 0.1, 0.3, 0.15)), 900, 0.7);
  for (double at = 0.05; at < 2.3; at += noise.Between(0.17, 0.3)) {
    const double low = noise.Between(180, 280);
    Mix(can, Tone(RingTime(0.03), Wave::kSine, Glide(low, 2.4 * low, 0.05), Strike(0.03)), at);
  }
  return can;
}

// Fuel over the top: a splash and drops falling back.
Sound Spill() {
  Noise noise(7901);
  Sound spill =
      Band(NoiseBurst(0.9, noise,
                      [](double t) { return std::min(1.0, t / 0.01) * std::exp(-t / 0.22); }),
           1400, 0.6);
  for (int drop = 0; drop < 30; ++drop) {
    const double low = noise.Between(900, 2200);
    Mix(spill, Tone(RingTime(0.01), Wave::kSine, Glide(low, 1.8 * low, 0.03), Strike(0.01)),
        noise.Between(0.1, 1.4), 0.35);
  }
  return spill;
}

// Loading: the forklift's engine labours, it backs up beeping, then the pallets thump down in
// the trailer and the engine is let down to idle.
Sound Forklift() {
  constexpr double kLength = 3.0;
  Noise noise(8001);
  Sound load =
      AtRms(EngineDrone(kLength, noise, [](double t) { return 32 + 4 * std::sin(2 * t); }), 0.25);
  Shape(load, Swell(kLength, 0.2, 0.5));
  for (double beep = 0.0; beep < 1.5; beep += 0.5) {
    Sound tone = Tone(0.25, Wave::kSquare, 1050, Swell(0.25, 0.005, 0.015, 0.3));
    LowPass(tone, 3000);
    Mix(load, tone, beep);
  }
  for (double thump : {1.75, 2.3}) {
    Mix(load, Tone(RingTime(0.09), Wave::kSine, Glide(80, 50, 0.4), Strike(0.09, 0.5)), thump);
    Mix(load, Knock(noise, 600, 0.02), thump, 0.6);
    Mix(load, Knock(noise, 300, 0.03, 1), thump, 0.5);
  }
  return load;
}

// The cash register: keys clack, the drawer rolls out, and ka-ching.
Sound CashRegister() {
  Noise noise(8101);
  Sound pay;
  for (double key : {0.0, 0.12, 0.24}) Mix(pay, Knock(noise, 2600, 0.008, 2), key);
  Sound drawer = Band(NoiseBurst(0.25, noise, Swell(0.25, 0.05, 0.05, 0.4)), 700, 1);
  Mix(pay, drawer, 0.36);
  Mix(pay, Metal(2093, {1.0, 1.5, 2.0, 2.76}, 0.25), 0.6, 0.7);
  for (int coin = 0; coin < 8; ++coin) {
    const double at = noise.Between(0.65, 1.1);
    const double pitch = noise.Between(4000, 6000);
    Mix(pay, Tone(RingTime(0.015), Wave::kSine, pitch, Strike(0.015)), at, 0.2);
  }
  return pay;
}

Sound Bell() { return BellStrike(880, 0.45); }

// The driveway bell of a truck stop: "ding ding" as the rig rolls over the hose, the second
// ding landing on the first one's ring.
Sound DrivewayBell() {
  Sound bell;
  Mix(bell, BellStrike(1250, 0.25), 0);
  Mix(bell, BellStrike(1250, 0.25), 0.3);
  return bell;
}

// The dispatcher's chime: three notes up, a load is waiting.
Sound DispatchChime() {
  Sound chime;
  const double notes[] = {523.25, 659.25, 783.99};
  for (int i = 0; i < 3; ++i) {
    Mix(chime, Tone(RingTime(0.35), Wave::kSine, notes[i], Strike(0.35)), i * 0.25);
    Mix(chime, Tone(RingTime(0.15), Wave::kSine, 2 * notes[i], Strike(0.15, 0.3)), i * 0.25);
  }
  return chime;
}

// The alarm clock: a hammer rattling between two bells, in two bursts. Each blow lands on the
// bells' ringing, and the ring dies away when the hammer stops.
Sound AlarmClock() {
  Sound alarm;
  for (double at : {0.0, 1.5}) {
    bool second = false;
    for (double hit = 0; hit < 1.1; hit += 1 / 18.0, second = !second) {
      Mix(alarm, Metal(second ? 2780 : 2600, {1.0, 1.48, 2.1}, 0.08), at + hit, 0.35);
    }
  }
  return alarm;
}

// A refrigeration compressor failing: it labours, stutters, coughs and runs down.
Sound FailingCompressor() {
  constexpr double kLength = 3.2;
  Noise noise(8201);
  std::array<double, 33> gate{};
  for (auto& g : gate) g = noise.Next() > -0.4 ? 1 : 0.15;
  // The stutter: the motor drops out and catches again in a few milliseconds, never at once.
  auto level = [=](double t) {
    const double at = t * 10;
    const std::size_t i = static_cast<std::size_t>(at) % (gate.size() - 1);
    const double change = std::clamp((at - std::floor(at)) / 0.15, 0.0, 1.0);
    const double eased = (1 - std::cos(kPi * change)) / 2;
    const double before = i == 0 ? gate[0] : gate[i - 1];
    return (before + (gate[i] - before) * eased) * Swell(kLength, 0.1, 1.2)(t);
  };
  Sound motor = Tone(kLength, Wave::kSaw, Glide(100, 55, kLength), level);
  Mix(motor, Tone(kLength, Wave::kSquare, Glide(200, 110, kLength), level), 0, 0.3);
  LowPass(motor, 1000);
  // Its valves clatter with every turn while it still turns.
  Sound clatter = Band(NoiseBurst(kLength, noise,
                                  [=](double t) {
                                    const double turn = std::sin(kTwoPi * 24 * t);
                                    return level(t) * turn * turn;
                                  }),
                       1500, 1.2);
  Mix(motor, AtRms(clatter, 0.5 * Rms(motor)), 0);
  for (int cough = 0; cough < 6; ++cough) {
    const double at = noise.Between(0.2, 2.8);
    Mix(motor, Band(NoiseBurst(0.12, noise, Strike(0.04)), 400, 1), at, 0.7);
  }
  return motor;
}

// The title tune: a bright little road song in G, lead over a bouncing bass.
Sound TitleTune() {
  constexpr double kEighth = 0.13;
  const std::pair<int, int> melody[] = {{67, 1}, {71, 1}, {74, 2}, {71, 1}, {74, 1}, {79, 2},
                                        {78, 1}, {76, 1}, {74, 1}, {71, 1}, {72, 2}, {76, 2},
                                        {74, 1}, {72, 1}, {71, 1}, {69, 1}, {67, 1}, {69, 1},
                                        {71, 2}, {74, 1}, {72, 1}, {69, 1}, {66, 1}, {67, 4}};
  const int bass[] = {43, 50, 43, 50, 48, 43, 48, 43, 43, 50, 43, 47, 50, 45, 43, 43};
  auto hertz = [](int note) { return 440 * std::pow(2.0, (note - 69) / 12.0); };
  Sound tune;
  double at = 0;
  for (auto [note, eighths] : melody) {
    const double length = eighths * kEighth;
    const double release = eighths == 4 ? 0.2 : 0.05;  // the last note is let ring
    Mix(tune, Tone(length, Wave::kSquare, hertz(note), Swell(length, 0.01, release, 0.35)), at);
    Mix(tune,
        Tone(length, Wave::kSine, 2 * hertz(note),
             Times(Strike(0.1, 0.15), Swell(length, 0.001, 0.03))),
        at);
    at += length;
  }
  for (int beat = 0; beat < 16; ++beat) {
    Mix(tune,
        Tone(2 * kEighth, Wave::kTriangle, hertz(bass[beat]), Swell(2 * kEighth, 0.01, 0.06, 0.5)),
        beat * 2 * kEighth);
  }
  LowPass(tune, 4000);
  Sound ending =
      Tone(0.55, Wave::kSine, hertz(55), Times(Strike(0.2, 0.3), Swell(0.55, 0.001, 0.25)));
  Mix(tune, ending, at - 4 * kEighth);
  return tune;
}

}  // namespace rw::synth
