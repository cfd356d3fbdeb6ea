#pragma once
// The standard deviation of the heights of a generated road of a given
// class, step, band and tyre filter, as the line model gives it: its cells
// tile the angular frequencies from 0 to the Nyquist frequency pi / step,
// so the expected variance of every track, at any length, is the integral
// of the (filtered) PSD over the band up to that frequency,
//   sigma^2 = integral of G(OMEGA) from 2 pi / WU to min(2 pi / WL, pi / step).
#include "library/generate/road_class_selection.h"

namespace niwelak::generate {

// sqrt of the expected variance [m], for a class and band already checked
// (the public roadDeviation checks them); infinite or NaN where the
// variance is beyond the doubles, which the callers word for their user.
double lineModelDeviation(const RoadClass& roadClass, const DeviationBand& band);

}  // namespace niwelak::generate
