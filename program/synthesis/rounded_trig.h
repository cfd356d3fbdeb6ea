#pragma once
// Sines and cosines as the synthesis stores them: the extended-precision
// value rounded to a Real, or an amplitude times it rounded to a Real.
// Each is computed directly for its argument.  Double precision decides
// the rounding nearly always: its result lies within a few units of 2^-52
// of the exact value, so unless it falls that close to a point halfway
// between two Reals, the extended value rounds to the same Real.  In that
// rare case, and for arguments beyond the small angles the synthesis uses,
// the checked extended-precision function is evaluated as it stands.
#include "program/textio/checked_math.h"

namespace niwelak {

// Real(sin x), Real(cos x).
Real roundedSin(Extended x);
Real roundedCos(Extended x);

// Real(A sin x), Real(A cos x), the product formed in extended precision.
Real roundedScaledSin(Real A, Real x);
Real roundedScaledCos(Real A, Real x);

// Sets value to Real(e^x) and returns true where double precision decides
// it; returns false, leaving value alone, near a halfway point and for
// arguments at which the checked exponential warns, so that the caller's
// own checked call gives the value and any warning.
bool roundedExp(Real x, Real& value);

// The same for Real(G x S x (1 - g^2)), g = e^x in extended precision and
// the products and the difference formed in extended precision: the share
// of a line that is not coherent.  Decided only for x < 0, where g < 1.
bool roundedRemainder(Real G, Real S, Real x, Real& value);

}  // namespace niwelak
