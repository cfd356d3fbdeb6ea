/*
 * Scales each spectrum value in place by the squared sin(x)/x, with double precision supplying the
 * ratio where it settles the rounding and the checked sine otherwise.
 */
#include "program/spectrum/tyre_filter.h"

#include "program/spectrum/rounded_from_double.h"
#include "program/textio/checked_math.h"

namespace niwelak {
namespace {
constexpr Real LOWEST_FILTERED_OMEGA = 1.0E-9f;
}

Real tyreFilterFactorSquared(Real OMEGA, Real SLA) {
  Real F = 1.0f;
  if (OMEGA > LOWEST_FILTERED_OMEGA) {
    // The sine sees the unrounded argument, the divisor its rounded value.
    const Extended x = static_cast<Extended>(OMEGA) * SLA;
    const Real divisor = static_cast<Real>(x);
    // An underflowing product, such as 1.0E-8 * 1.0E-38, gives divisor 0 and keeps F at 1,
    // avoiding 0/0.
    if (divisor != 0.0f && !roundedSineRatio(x, divisor, F)) F = static_cast<Real>(checkedSin(x) / divisor);
  }
  return static_cast<Real>(static_cast<Extended>(F) * F);
}

void applyTyreFilter(const Real* OMEGA, Real* GWM, Integer ND, Real SLA) {
  for (Integer I = 1; I <= ND; ++I) {
    const Real FF = tyreFilterFactorSquared(OMEGA[I - 1], SLA);
    // FF is already rounded to a Real, so this product rounds a second time.
    GWM[I - 1] = static_cast<Real>(static_cast<Extended>(GWM[I - 1]) * FF);
  }
}

}  // namespace niwelak
