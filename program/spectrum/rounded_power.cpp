#include "program/spectrum/rounded_power.h"

#include <cmath>

namespace niwelak {
namespace {

// The largest exponent taken here; a spectrum's waviness is a few units.
constexpr double MAX_EXPONENT = 64.0;

// How far, relative to the value, the double result must lie from every
// point halfway between two Reals.  The exact V = G r^y and the double
// result a differ by the rounding of r to a double (relative 2^-53, which
// the power scales by |y| <= 64), the library's pow (within one unit of
// 2^-52) and the product (2^-53): in all below 2^-46 of V.  The extended
// evaluation that the stored spectra come from, powl and its product with
// G, lies within a few units of 2^-63 of V.  A margin of 2^-44 leaves both
// on a's side of the halfway point, so both round to the Real a rounds to.
constexpr double MARGIN = 0x1p-44;

}  // namespace

bool roundedScaledPower(Real G, Extended r, Real y, Real& value) {
  const double base = static_cast<double>(r);
  if (!(r > 0) || !std::isfinite(base) || !(std::fabs(y) <= MAX_EXPONENT) || !std::isfinite(G)) return false;
  const double a = static_cast<double>(G) * std::pow(base, static_cast<double>(y));
  // Normal Reals only, where the spacing of Reals is that of their binade.
  if (!std::isfinite(a) || !(std::fabs(a) >= 0x1p-125) || std::fabs(a) > 0x1.fffffcp127) return false;
  const Real rounded = static_cast<Real>(a);
  if (!std::isfinite(rounded)) return false;
  const double toward =
      static_cast<double>(std::nextafter(rounded, a >= static_cast<double>(rounded) ? INFINITY : -INFINITY));
  // Halfway between two Reals is a double exactly.
  const double halfway = (static_cast<double>(rounded) + toward) / 2;
  if (!(std::fabs(a - halfway) > MARGIN * std::fabs(a))) return false;
  value = rounded;
  return true;
}

}  // namespace niwelak
