#pragma once
// Values that the spectrum stores as Reals after an extended-precision
// power or sine, from double precision wherever that decides the rounding.
// Each function sets `value` and returns true when the double result lies
// so far from every point halfway between two Reals that the extended
// result, which differs from it by far less, rounds to the same Real; it
// returns false, leaving `value` alone, when the caller must compute the
// extended value (too close to a halfway point, or arguments outside the
// ranges a spectrum uses, where the checked functions give their warnings).
#include "program/textio/numbers.h"

namespace niwelak {

// Real(G x r^y), the power and the product in extended precision.
bool roundedScaledPower(Real G, Extended r, Real y, Real& value);

// Real(sin x / divisor), the sine and the quotient in extended precision.
bool roundedSineRatio(Extended x, Real divisor, Real& value);

}  // namespace niwelak
