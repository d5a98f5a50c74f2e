/*
 * Pairs each cue name with the recipe that makes its sound, and turns such a pair into the sound
 * that gets written: the recipe runs first, then its result is finished at the common loudness
 * plus the entry's lift.
 */
#include "cues.h"

namespace rw::synth {

// Built on the first call and kept until the program exits, so the reference stays good. Names
// must differ, because each becomes a file name and a repeat would overwrite the earlier file.
const std::vector<CueRecipe>& AllCues() {
  static const std::vector<CueRecipe> cues = {
      {"b19", RadioChatter},
      {"b19a", RadioCall},
      {"badcool", FailingCompressor},
      {"bap", Bap, 2},
      {"bell", Bell},
      {"bsnore", BigSnore},
      {"bull", Bull},
      {"carstop", CarStop},
      {"cbb", RadioBreak},
      {"chicken", Chicken},
      {"chngtire", ImpactWrench},
      {"crash", Crash, 1},
      {"dog", Dog},
      {"flt", BlowOut},
      {"gas", FuelPump},
      {"gas-can", GasCan},
      {"getload", DispatchChime},
      {"gsb", DrivewayBell},
      {"hog", Hog},
      {"horn", Horn, 2},
      {"horn2", Horn2, 2},
      {"horse", Horse},
      {"lamb", Lamb},
      {"load", Forklift},
      {"pay", CashRegister},
      {"rng", Road},
      {"rnghorn1", RoadHorn1},
      {"rnghorn2", RoadHorn2},
      {"rnghorn3", RoadHorn3},
      {"rngww", RoadInRain},
      {"sir1", Siren1, 3},
      {"sir2", Siren2, 3},
      {"sir3", Siren3, 3},
      {"skid", Skid},
      {"snore", Snore},
      {"spill", Spill},
      {"ssnore", SoftSnore},
      {"start", DieselStart},
      {"stp", AirBrakes},
      {"ttl", TitleTune},
      {"wake", AlarmClock},
  };
  return cues;
}

// Runs the recipe afresh on each call, so make must not be null. A horn with lift 2 gets a target
// 2 LU above that of the bell, whose lift defaults to 0.
Sound MakeCue(const CueRecipe& cue) { return Finish(cue.make(), kTargetLoudness + cue.lift); }

}  // namespace rw::synth
