#pragma once
// The tyre-enveloping filter: a moving average of the road profile over the
// tyre contact length 2*SLA, whose transfer function is sin(x)/x with
// x = OMEGA*SLA.  The spectrum is multiplied by its square.
#include "program/textio/numbers.h"

namespace niwelak {

// The squared filter factor F*F at one angular frequency, as it multiplies
// the spectrum there.  F is 1 where sin(x)/x has its limit value: at and
// below 1.0E-9 rad/m and wherever OMEGA*SLA rounds to zero (SLA = 0 means
// no smoothing).
Real tyreFilterFactorSquared(Real OMEGA, Real SLA);

// Multiplies GWM(1..ND) by the squared filter factor at OMEGA(1..ND).
void applyTyreFilter(const Real* OMEGA, Real* GWM, Integer ND, Real SLA);

}  // namespace niwelak
