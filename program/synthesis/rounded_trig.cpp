#include "program/synthesis/rounded_trig.h"

#include <cmath>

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

// Whether every number within ULPS units of v rounds to the same Real as v.
bool decidesRounding(double v) {
  const Real r = static_cast<Real>(v);
  if (!std::isfinite(r)) return false;
  const double toward = static_cast<double>(v >= r ? std::nextafter(r, INFINITY) : std::nextafter(r, -INFINITY));
  // Halfway between two Reals is a double exactly.
  const double halfway = (static_cast<double>(r) + toward) / 2;
  const double slack = ULPS * std::fabs(v) * 0x1p-52 + 0x1p-1074;
  return std::fabs(v - halfway) > slack;
}

}  // namespace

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
