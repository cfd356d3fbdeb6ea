#include "program/spectrum/road_spectrum.h"

#include "program/spectrum/rounded_from_double.h"
#include "program/textio/checked_math.h"

namespace niwelak {

void computeRoadSpectrum(Real* OMEGA, Real* GWM, Integer ND, Real DOMEGA, Real OMODD, Real OMODG, Real WE,
                         Real GWM0) {
  for (Integer I = 1; I <= ND; ++I) {
    // Each frequency is its own product, not a running sum, so the grid carries no accumulated rounding.
    OMEGA[I - 1] = static_cast<Real>(static_cast<Extended>(I - 1) * DOMEGA);
    const Real omega = OMEGA[I - 1];
    // Both limits are exclusive; OMEGA(1) = 0 always falls below the lower one, so the power only ever sees a
    // positive base.  The checked power's warnings name the line of its call.
    if (omega <= OMODD || omega >= OMODG) {
      GWM[I - 1] = 0.0f;
      continue;
    }
    const Extended reciprocal = 1.0L / static_cast<Extended>(omega);  // extended precision into the power
    if (Real fast = 0.0f; roundedScaledPower(GWM0, reciprocal, WE, fast)) { GWM[I - 1] = fast; continue; }
    GWM[I - 1] = static_cast<Real>(GWM0 * checkedPow(reciprocal, WE));  // what double precision cannot decide
  }
}

}  // namespace niwelak
