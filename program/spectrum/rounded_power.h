#pragma once
// G x r^y rounded to a Real, the power taken in extended precision, as the
// road spectrum stores it: from double precision wherever that decides the
// rounding.
#include "program/textio/numbers.h"

namespace niwelak {

// Sets `value` to Real(G x r^y) and returns true when double precision
// decides that rounding; returns false, leaving `value` alone, when the
// caller must compute it in extended precision (a value too close to a
// point halfway between two Reals, or arguments outside the positive finite
// bases and moderate exponents of a spectrum).
bool roundedScaledPower(Real G, Extended r, Real y, Real& value);

}  // namespace niwelak
