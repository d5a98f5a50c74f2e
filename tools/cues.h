#pragma once
// Every cue the game plays, each made by its own recipe.

#include <vector>

#include "synth.h"

namespace rw::synth {

struct CueRecipe {
  const char* name;  // the cue name; the file is this name and ".wav"
  Sound (*make)();
  // How far above the common loudness the cue sits, in LU: the sirens and horns are meant to
  // cut through, and the crash is the loudest thing in its accident.
  double lift = 0;
};

// The cue as it goes into its file: made, then finished at its loudness.
Sound MakeCue(const CueRecipe& cue);

// All 41 cues, in the order of their names.
const std::vector<CueRecipe>& AllCues();

// A diesel's drone: one knock for every firing, at `firing` a second, through the engine's
// resonances, with harmonics up to about 1 kHz. The road and the forklift both run on it.
Sound EngineDrone(double seconds, Noise& noise, const Curve& firing);

// The recipes, by where they are heard.
Sound Horn();
Sound Horn2();
Sound Bap();
Sound Siren1();
Sound Siren2();
Sound Siren3();
Sound RadioChatter();
Sound RadioCall();
Sound RadioBreak();
Sound Road();
Sound RoadInRain();
Sound RoadHorn1();
Sound RoadHorn2();
Sound RoadHorn3();

Sound Bull();
Sound Hog();
Sound Horse();
Sound Chicken();
Sound Dog();
Sound Lamb();
Sound Snore();
Sound BigSnore();
Sound SoftSnore();

Sound Crash();
Sound Skid();
Sound BlowOut();
Sound AirBrakes();
Sound DieselStart();
Sound CarStop();
Sound ImpactWrench();
Sound FuelPump();
Sound GasCan();
Sound Spill();
Sound Forklift();
Sound CashRegister();
Sound Bell();
Sound DrivewayBell();
Sound DispatchChime();
Sound AlarmClock();
Sound FailingCompressor();
Sound TitleTune();

}  // namespace rw::synth
