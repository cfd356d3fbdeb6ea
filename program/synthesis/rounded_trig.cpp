#include "program/synthesis/rounded_trig.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace niwelak {
namespace {

// The synthesis's angles: phases in [-pi, pi) and twiddle angles in
// [0, pi].  Larger ones, or ones that double precision does not hold
// exactly, take the extended path.
constexpr double SMALL_ANGLE = 8.0;

// How far the double result may lie from the exact value, in units of its
// last place: the library's sine and cosine are within one unit, a product
// adds half a unit; the rest is margin.
constexpr double ULPS = 8.0;

bool exactInDouble(Extended x, double& d) {
  d = static_cast<double>(x);
  return static_cast<Extended>(d) == x && std::fabs(d) <= SMALL_ANGLE;
}

// The Real next to r on the side of v: the neighbour in the order of
// magnitudes, one step of the bit pattern; from a zero, the smallest
// subnormal of v's sign.  What nextafter(r, +-infinity) gives for a finite r.
Real neighbourToward(Real r, double v) {
  const bool up = v >= static_cast<double>(r);
  if (r == 0.0f) return up ? 0x1p-149f : -0x1p-149f;
  const auto bits = std::bit_cast<std::uint32_t>(r);
  // Away from zero the pattern grows, toward zero it shrinks, either sign.
  const bool away = up == (r > 0.0f);
  return std::bit_cast<Real>(away ? bits + 1 : bits - 1);
}

// Whether every number within ULPS units of v rounds to the same Real as v.
bool decidesRounding(double v) {
  const Real r = static_cast<Real>(v);
  if (!std::isfinite(r)) return false;
  const double toward = static_cast<double>(neighbourToward(r, v));
  // Halfway between two Reals is a double exactly.
  const double halfway = (static_cast<double>(r) + toward) / 2;
  const double slack = ULPS * std::fabs(v) * 0x1p-52 + 0x1p-1074;
  return std::fabs(v - halfway) > slack;
}

// Well inside the arguments at which the checked exponential warns, and
// with results far from the subnormal Reals.
constexpr double MAX_EXP_ARGUMENT = 80.0;

}  // namespace

bool roundedExp(Real x, Real& value) {
  const double d = static_cast<double>(x);
  if (!(std::fabs(d) <= MAX_EXP_ARGUMENT)) return false;
  const double e = std::exp(d);
  if (!decidesRounding(e)) return false;
  value = static_cast<Real>(e);
  return true;
}

bool roundedRemainder(Real G, Real S, Real x, Real& value) {
  const double d = static_cast<double>(x);
  if (!(d < 0.0) || !(d >= -MAX_EXP_ARGUMENT) || !std::isfinite(G) || !std::isfinite(S)) return false;
  const double g = std::exp(d);
  const double squared = g * g;
  const double t = 1.0 - squared;
  if (!(t > 0.0)) return false;
  // G x S is exact in a double, as the product of two Reals.  The double
  // g is within 2^-52 of e^x, its square within 2^-50.4 of e^2x, so t lies
  // within 2^-50.4 g^2 + 2^-53 t of 1 - e^2x, and a within
  // 2^-50.4 g^2 / t + 2^-52 of the exact value, relatively; the extended
  // evaluation within 2^-11 of that.  Twice the bound leaves both on a's
  // side of every halfway point it clears.
  const double a = (static_cast<double>(G) * static_cast<double>(S)) * t;
  const double bound = 2.0 * (0x1p-50 * squared / t + 0x1p-51);
  const Real r = static_cast<Real>(a);
  if (!std::isfinite(a) || !(std::fabs(a) >= 0x1p-125) || !std::isfinite(r)) return false;
  const double halfway = (static_cast<double>(r) + static_cast<double>(neighbourToward(r, a))) / 2;
  if (!(std::fabs(a - halfway) > bound * std::fabs(a))) return false;
  value = r;
  return true;
}

Real roundedSin(Extended x) {
  double d = 0.0;
  if (exactInDouble(x, d)) {
    const double s = std::sin(d);
    if (decidesRounding(s)) return static_cast<Real>(s);
  }
  return static_cast<Real>(checkedSin(x));
}

Real roundedCos(Extended x) {
  double d = 0.0;
  if (exactInDouble(x, d)) {
    const double c = std::cos(d);
    if (decidesRounding(c)) return static_cast<Real>(c);
  }
  return static_cast<Real>(checkedCos(x));
}

Real roundedScaledSin(Real A, Real x) {
  double d = 0.0;
  if (exactInDouble(x, d)) {
    const double s = static_cast<double>(A) * std::sin(d);
    if (decidesRounding(s)) return static_cast<Real>(s);
  }
  return static_cast<Real>(A * checkedSin(x));
}

Real roundedScaledCos(Real A, Real x) {
  double d = 0.0;
  if (exactInDouble(x, d)) {
    const double c = static_cast<double>(A) * std::cos(d);
    if (decidesRounding(c)) return static_cast<Real>(c);
  }
  return static_cast<Real>(A * checkedCos(x));
}

}  // namespace niwelak
