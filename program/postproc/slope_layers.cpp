/*
 * Derives both slope layers from the heights in layer 1, which it leaves unchanged; H and DEY are
 * divisors and must not be zero.
 */
#include "program/postproc/slope_layers.h"

#include <cstddef>

namespace niwelak {

void fillSlopeLayers(Real* ZXY, Integer NX, Integer NY, Real H, Real DEY) {
  const auto z = [ZXY, NX, NY](Integer I, Integer J, Integer L) -> Real& {
    return ZXY[static_cast<std::ptrdiff_t>(I - 1) +
               static_cast<std::ptrdiff_t>(NX) * ((J - 1) + static_cast<std::ptrdiff_t>(NY) * (L - 1))];
  };
  const Extended twoH = 2 * static_cast<Extended>(H);
  for (Integer J = 1; J <= NY; ++J) {
    for (Integer I = 1; I <= NX; ++I) {
      // The trace wraps around: with NX = 1024, node 1 uses nodes 1024 and 2.
      const Integer before = I == 1 ? NX : I - 1;
      const Integer after = I == NX ? 1 : I + 1;
      z(I, J, 2) = static_cast<Real>((static_cast<Extended>(z(after, J, 1)) - z(before, J, 1)) / twoH);
    }
  }
  for (Integer J = 1; J <= NY; ++J) {
    // NY = 2 gives lower = 1 for both traces; NY = 1 gives 0, which selects the zero slope.
    const Integer lower = J < NY ? J : J - 1;
    for (Integer I = 1; I <= NX; ++I) {
      z(I, J, 3) = lower < 1 ? 0.0f
                             : static_cast<Real>((static_cast<Extended>(z(I, lower + 1, 1)) - z(I, lower, 1)) / DEY);
    }
  }
}

}  // namespace niwelak
