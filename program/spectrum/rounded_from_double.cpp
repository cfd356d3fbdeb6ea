#include "program/spectrum/rounded_from_double.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace niwelak {
namespace {

// The largest exponent taken here; a spectrum's waviness is a few units.
constexpr double MAX_EXPONENT = 64.0;
// The largest sine argument taken here: far below where the checked sine
// warns, far above the tyre filter's arguments.
constexpr double MAX_SINE_ARGUMENT = 65536.0;

// How far, relative to the value, the double result must lie from every
// point halfway between two Reals.  The double results below lie within
// 2^-46 of the exact value: the library's pow and sin are within one unit
// of 2^-52 of theirs, the products and quotients add 2^-53 each, and the
// rounding of a power's base to a double adds 2^-53 scaled by |y| <= 64
// (the sine's argument, a product of two Reals, is exact in a double).  The
// extended evaluations that the stored spectra come from lie within a few
// units of 2^-63 of the exact value.  A margin of 2^-44 leaves both on the
// double result's side of the halfway point, so both round to its Real.
constexpr double MARGIN = 0x1p-44;

// Whether a decides its rounding to a Real; if so, sets value to it.
bool decides(double a, Real& value) {
  // Normal Reals only, where the spacing of Reals is that of their binade.
  if (!std::isfinite(a) || !(std::fabs(a) >= 0x1p-125) || std::fabs(a) > 0x1.fffffcp127) return false;
  const Real rounded = static_cast<Real>(a);
  if (!std::isfinite(rounded)) return false;
  // The neighbouring Real on a's side, one step of the bit pattern away from
  // or toward zero (rounded is a normal Real here, never zero).
  const auto bits = std::bit_cast<std::uint32_t>(rounded);
  const bool away = (a >= static_cast<double>(rounded)) == (rounded > 0.0f);
  const double toward = static_cast<double>(std::bit_cast<Real>(away ? bits + 1 : bits - 1));
  // Halfway between two Reals is a double exactly.
  const double halfway = (static_cast<double>(rounded) + toward) / 2;
  if (!(std::fabs(a - halfway) > MARGIN * std::fabs(a))) return false;
  value = rounded;
  return true;
}

}  // namespace

bool roundedScaledPower(Real G, Extended r, Real y, Real& value) {
  const double base = static_cast<double>(r);
  if (!(r > 0) || !std::isfinite(base) || !(std::fabs(y) <= MAX_EXPONENT) || !std::isfinite(G)) return false;
  return decides(static_cast<double>(G) * std::pow(base, static_cast<double>(y)), value);
}

bool roundedSineRatio(Extended x, Real divisor, Real& value) {
  const double argument = static_cast<double>(x);
  // Only arguments that a double holds exactly, as the product of two Reals is.
  if (!(std::fabs(argument) <= MAX_SINE_ARGUMENT) || static_cast<Extended>(argument) != x) return false;
  if (!std::isfinite(divisor) || divisor == 0.0f) return false;
  return decides(std::sin(argument) / static_cast<double>(divisor), value);
}

}  // namespace niwelak
