#pragma once
// The standard deviation of the heights of a generated road of a given
// class, step, band and tyre filter, as the line model gives it: its cells
// tile the angular frequencies from 0 to the Nyquist frequency pi / step,
// so the expected variance of every track, at any length, is the integral
// of the (filtered) PSD over the band up to that frequency,
//   sigma^2 = integral of G(OMEGA) from 2 pi / WU to min(2 pi / WL, pi / step).
#include "library/generate/road_class_selection.h"

namespace niwelak::generate {

struct DeviationBand {
  double step = 0.1;            // DEX [m]
  double waveLow = 0.1;         // WL [m]
  double waveHigh = 100.0;      // WU [m]
  double tyreHalfLength = 0.0;  // SLA [m]; 0: unfiltered
};

// sqrt of the expected variance [m].
double roadDeviation(const RoadClass& roadClass, const DeviationBand& band);

}  // namespace niwelak::generate
