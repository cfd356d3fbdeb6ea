#pragma once
// The pseudo-random phases of the spectral lines: a multiplicative generator
// on the fractional part of a single-precision state, restarted from a fixed
// seed so that the same input always gives the same realization.
#include "textio/numbers.h"

namespace niwelak {

// Sets the state to the seed 0.12345679.
void PHINIT();
// Advances the state by one step and returns a phase in [-pi, pi).
Real PHNEXT();
// The current state, in [0, 1).
Real phaseState();

struct PhaseTrig {
  Extended sin;
  Extended cos;
};
// The sine and cosine of a phase PHNEXT returned.  The generator walks the
// same few phases again and again, so each has its sine and cosine computed
// once and then remembered.
PhaseTrig phaseSineCosine(Real PHI);

}  // namespace niwelak
