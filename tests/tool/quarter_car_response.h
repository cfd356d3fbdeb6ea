#pragma once
// The quarter car of the IRI in closed form, from its equations
//   zs'' + c (zs' - zu') + k2 (zs - zu) = 0,
//   mu zu'' - c (zs' - zu') - k2 (zs - zu) + k1 (zu - y) = 0,
// with k1 = 653 s^-2, k2 = 63.3 s^-2, mu = 0.15, c = 6.0 s^-1 at
// V = 80 km/h.  With s = i w they give the stroke rate per unit height
//   s (Zs - Zu) / Y = -k1 s^3 / ((s^2 + c s + k2)(mu s^2 + k1) + (c s + k2) s^2),
// and the 250 mm moving average multiplies a wave of angular frequency
// OMEGA by sin(OMEGA B / 2) / (OMEGA B / 2).
#include <cmath>
#include <complex>
#include <numbers>

namespace niwelak::internal::testing {

// The squared ratio of the stroke rate over the speed (a slope) to the
// height of a wave of OMEGA [rad/m] in the profile, through the moving
// average [1/m^2].
inline double squaredSlopeResponse(double omega) {
  const double k1 = 653, k2 = 63.3, mu = 0.15, c = 6.0, V = 80 / 3.6, B = 0.25;
  const std::complex<double> s(0.0, omega * V);
  const double R = std::abs(k1 * s * s * s / ((s * s + c * s + k2) * (mu * s * s + k1) + (c * s + k2) * s * s));
  const double x = omega * B / 2, average = std::sin(x) / x;
  return average * average * R * R / (V * V);
}

// The IRI [m/km] the car settles to on y = A sin(2 pi x / lambda): the
// mean of |sin| is 2 / pi of its peak.
inline double sinusoidIri(double lambda, double A) {
  return 1000 * (2 / std::numbers::pi) * A * std::sqrt(squaredSlopeResponse(2 * std::numbers::pi / lambda));
}

}  // namespace niwelak::internal::testing
