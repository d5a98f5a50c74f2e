// What happens at stops and on the way: crashes and blow-outs, brakes, engines, pumps, money,
// bells and clocks, and the title tune.

#include <array>

#include "cues.h"

namespace rw::synth {
namespace {

Curve Steady(double value) {
  return [value](double) { return value; };
}

// A struck piece of metal: inharmonic partials, the high ones dying first.
Sound Metal(double seconds, double base, std::initializer_list<double> ratios, double tau) {
  Sound metal;
  double loud = 1;
  for (double ratio : ratios) {
    Mix(metal, Tone(seconds, SineWave, base * ratio, Strike(tau / std::sqrt(ratio), loud)), 0);
    loud *= 0.7;
  }
  return metal;
}

// A bell: a real bell's partials (hum, prime, tierce, quint, nominal...) over a long ring.
Sound BellStrike(double seconds, double nominal, double tau) {
  return Metal(seconds, nominal / 2, {0.5, 1.0, 1.183, 1.506, 2.0, 2.514, 2.662, 3.011}, tau);
}

// A short knock of noise through a band: clacks, clicks, thumps.
Sound Knock(Noise& noise, double hertz, double tau, double q = 1.5) {
  return Band(NoiseBurst(6 * tau, noise, Strike(tau)), hertz, q);
}

Sound Hiss(Noise& noise, double seconds, const Curve& level, double from) {
  Sound hiss = NoiseBurst(seconds, noise, level);
  HighPass(hiss, from);
  HighPass(hiss, from);
  return hiss;
}

// One firing stroke of a diesel: a low, rough thud.
Sound Chug(Noise& noise, double tau) {
  Sound chug = Tone(5 * tau, SineWave, Glide(90, 50, 5 * tau), Strike(tau));
  Mix(chug, Knock(noise, 250, tau / 2, 1), 0, 0.6);
  return chug;
}

}  // namespace

Sound Crash() {
  Noise noise(7001);
  Sound crash = Tone(0.6, SineWave, Glide(70, 35, 0.6), Strike(0.15));
  Sound smash = NoiseBurst(2.0, noise, Strike(0.35));
  LowPass(smash, 5000);
  Mix(crash, smash, 0, 0.9);
  const std::pair<double, double> clangs[] = {{0.0, 420}, {0.22, 310}, {0.55, 530}, {1.05, 380}};
  for (auto [at, base] : clangs) {
    Mix(crash, Metal(1.2, base, {1.0, 2.76, 5.4, 8.93}, 0.35), at, 0.5);
    Mix(crash, Knock(noise, 1500, 0.02, 0.8), at, 0.8);
  }
  // Glass and bits of trim raining down afterwards.
  for (int bit = 0; bit < 40; ++bit) {
    Mix(crash, Tone(0.05, SineWave, noise.Between(3000, 6500), Strike(0.012)),
        noise.Between(0.2, 2.0), 0.2);
  }
  return crash;
}

// Tyres locked on asphalt: a wavering squeal, falling as the rig slows.
Sound Skid() {
  constexpr double kLength = 1.8;
  Noise noise(7101);
  std::array<double, 40> wobble{};
  for (auto& w : wobble) w = noise.Between(-1, 1);
  auto jitter = [wobble](double t) {
    const double at = t * 20;
    const std::size_t i = static_cast<std::size_t>(at) % (wobble.size() - 1);
    const double part = at - std::floor(at);
    return wobble[i] * (1 - part) + wobble[i + 1] * part;
  };
  auto pitch = [=](double t) { return (2100 - 400 * t / kLength) * (1 + 0.03 * jitter(t)); };
  auto level = [=](double t) { return Swell(kLength, 0.03, 0.5)(t) * (0.8 + 0.2 * jitter(t + 1)); };
  Sound skid = Tone(kLength, TriangleWave, pitch, level);
  Mix(skid,
      Tone(
          kLength, SineWave, [=](double t) { return 2 * pitch(t); }, level),
      0, 0.3);
  Mix(skid, Band(NoiseBurst(kLength, noise, level), pitch, 3), 0, 0.8);
  return skid;
}

// A tyre blowing: the bang, the air rushing out, the flapping rubber.
Sound BlowOut() {
  Noise noise(7201);
  Sound blast = NoiseBurst(0.4, noise, Strike(0.04));
  LowPass(blast, 3000);
  Mix(blast, Tone(0.6, SineWave, Glide(60, 40, 0.6), Strike(0.2)), 0);
  Mix(blast, Hiss(noise, 1.0, Strike(0.45, 0.35), 1500), 0.03);
  double at = 0.35;
  for (double gap = 0.08; at < 1.5; gap *= 1.08, at += gap)
    Mix(blast, Knock(noise, 180, 0.015), at, 0.5);
  return blast;
}

// Air brakes let go: a click of the valve, then a sharp "psssht".
Sound AirBrakes() {
  Noise noise(7301);
  Sound brakes = Knock(noise, 2500, 0.004);
  Mix(brakes,
      Hiss(
          noise, 1.1, [](double t) { return std::exp(-t / 0.09) + 0.4 * std::exp(-t / 0.35); },
          1800),
      0.02);
  return brakes;
}

// The starter grinds, the engine catches, coughs up to speed and settles to an idle.
Sound DieselStart() {
  Noise noise(7401);
  Sound start = Tone(
      1.3, SawWave, [](double t) { return 170 + 25 * std::sin(kTwoPi * 4.5 * t); },
      [](double t) { return 0.25 * (0.6 + 0.4 * std::sin(kTwoPi * 4.5 * t)); });
  LowPass(start, 900);
  double at = 1.2;
  for (double rate = 6; at < 3.4; at += 1 / rate) {
    Mix(start, Chug(noise, 0.03), at, 0.9 * (0.8 + 0.2 * noise.Next()));
    rate = std::min(26.0, rate + 2.2);
  }
  LowPass(start, 1500);
  FadeEnds(start, 0.15);
  return start;
}

// A car pulls up: the brakes squeal, the tyres roll to a stop, the body rocks.
Sound CarStop() {
  constexpr double kLength = 1.4;
  Noise noise(7501);
  Sound stop = Tone(
      kLength, SineWave, [](double t) { return 3100 * (1 + 0.01 * std::sin(kTwoPi * 6 * t)); },
      Swell(kLength, 0.3, 0.2, 0.3));
  Sound roll = Rumble(kLength, noise);
  LowPass(roll, 300);
  Mix(stop, Scaled(roll, 3), 0, 1);
  for (std::size_t i = 0; i < stop.size(); ++i) stop[i] *= 1 - 0.5 * Seconds(i) / kLength;
  Mix(stop, Tone(0.3, SineWave, 55, Strike(0.08)), kLength - 0.1, 0.5);
  return stop;
}

// The impact wrench: the motor whines, the hammer rattles the lug nut loose. Twice.
Sound ImpactWrench() {
  Noise noise(7601);
  Sound wrench;
  for (double at : {0.0, 1.3}) {
    Sound burst = Tone(0.9, SawWave, Glide(500, 650, 0.9), Swell(0.9, 0.05, 0.05, 0.15));
    LowPass(burst, 3000);
    for (double hit = 0.08; hit < 0.85; hit += 1 / 22.0) {
      Mix(burst, Tone(0.02, SineWave, 3200, Strike(0.006)), hit, 0.5);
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
  Sound pump = Tone(kLength, SquareWave, 120, Steady(0.12));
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
    Mix(can, Tone(0.09, SineWave, Glide(low, 2.4 * low, 0.05), Strike(0.03)), at);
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
    Mix(spill, Tone(0.04, SineWave, Glide(low, 1.8 * low, 0.03), Strike(0.01)),
        noise.Between(0.1, 1.4), 0.35);
  }
  return spill;
}

// Loading: the forklift backs up beeping, then the pallets thump down in the trailer.
Sound Forklift() {
  Noise noise(8001);
  Sound load = Rumble(2.8, noise);
  LowPass(load, 250);
  load = Scaled(load, 2);
  for (double beep = 0.0; beep < 1.5; beep += 0.5) {
    Sound tone = Tone(0.25, SquareWave, 1050, Swell(0.25, 0.005, 0.01, 0.3));
    LowPass(tone, 3000);
    Mix(load, tone, beep);
  }
  for (double thump : {1.75, 2.3}) {
    Mix(load, Tone(0.4, SineWave, Glide(80, 50, 0.4), Strike(0.09)), thump);
    Mix(load, Knock(noise, 600, 0.02), thump, 0.6);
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
  Mix(pay, Metal(0.9, 2093, {1.0, 1.5, 2.0, 2.76}, 0.25), 0.6, 0.7);
  for (int coin = 0; coin < 8; ++coin) {
    Mix(pay, Tone(0.06, SineWave, noise.Between(4000, 6000), Strike(0.015)),
        noise.Between(0.65, 1.1), 0.2);
  }
  return pay;
}

Sound Bell() { return BellStrike(2.5, 880, 0.9); }

// The driveway bell of a truck stop: "ding ding" as the rig rolls over the hose.
Sound DrivewayBell() {
  Sound bell;
  Mix(bell, BellStrike(0.9, 1250, 0.25), 0);
  Mix(bell, BellStrike(0.9, 1250, 0.25), 0.3);
  return bell;
}

// The dispatcher's chime: three notes up, a load is waiting.
Sound DispatchChime() {
  Sound chime;
  const double notes[] = {523.25, 659.25, 783.99};
  for (int i = 0; i < 3; ++i) {
    Mix(chime, Tone(1.0, SineWave, notes[i], Strike(0.35)), i * 0.25);
    Mix(chime, Tone(1.0, SineWave, 2 * notes[i], Strike(0.15, 0.3)), i * 0.25);
  }
  return chime;
}

// The alarm clock: a hammer rattling between two bells, in two bursts.
Sound AlarmClock() {
  Sound alarm;
  for (double at : {0.0, 1.4}) {
    for (double hit = 0; hit < 1.1; hit += 1 / 18.0) {
      Mix(alarm, Metal(0.12, 2600, {1.0, 1.48, 2.1}, 0.04), at + hit, 0.6);
    }
  }
  return alarm;
}

// A refrigeration compressor failing: it labours, stutters, coughs and runs down.
Sound FailingCompressor() {
  constexpr double kLength = 3.2;
  Noise noise(8201);
  std::array<double, 32> gate{};
  for (auto& g : gate) g = noise.Next() > -0.4 ? 1 : 0.15;
  auto level = [=](double t) {
    const std::size_t i = static_cast<std::size_t>(t * 10) % gate.size();
    return gate[i] * Swell(kLength, 0.1, 1.2)(t);
  };
  Sound motor = Tone(kLength, SawWave, Glide(100, 55, kLength), level);
  Mix(motor, Tone(kLength, SquareWave, Glide(200, 110, kLength), level), 0, 0.3);
  LowPass(motor, 700);
  for (int cough = 0; cough < 6; ++cough) {
    Mix(motor, Band(NoiseBurst(0.12, noise, Strike(0.04)), 400, 1), noise.Between(0.2, 2.8), 0.7);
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
    Mix(tune, Tone(length, SquareWave, hertz(note), Swell(length, 0.01, 0.05, 0.35)), at);
    Mix(tune, Tone(length, SineWave, 2 * hertz(note), Strike(0.1, 0.15)), at);
    at += length;
  }
  for (int beat = 0; beat < 16; ++beat) {
    Mix(tune,
        Tone(2 * kEighth, TriangleWave, hertz(bass[beat]), Swell(2 * kEighth, 0.01, 0.06, 0.5)),
        beat * 2 * kEighth);
  }
  LowPass(tune, 4000);
  Sound ending = Tone(0.5, SineWave, hertz(55), Strike(0.2, 0.3));
  Mix(tune, ending, at - 4 * kEighth);
  return tune;
}

}  // namespace rw::synth
