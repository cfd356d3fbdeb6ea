#pragma once
// The pseudo-random phases of the spectral lines: a multiplicative generator
// on the fractional part of a single-precision state, restarted from a fixed
// seed so that the same input always gives the same realization.
#include "program/textio/numbers.h"

namespace niwelak {

// Sets the state to the seed 0.12345679.
void PHINIT();
// Advances the state by one step and returns a phase in [-pi, pi).
Real PHNEXT();
// The current state, in [0, 1).
Real phaseState();

// The whole part of the generator's product u x 3125 (truncated toward
// zero), exactly, from the bits of u: what the extended trunc of the exact
// product gives, without the change of rounding mode it costs.  Returns
// false for an infinite or NaN u, which the checked trunc must see.
bool wholePartOfProduct(Real u, Extended& whole);

}  // namespace niwelak
