#pragma once
// The integrals of the class power law G(OMEGA) = GWM0 OMEGA^-WE that the
// tool's standard deviations are held against, written out apart from the
// tool's own quadrature: the antiderivative, and Simpson's rule in
// u = ln OMEGA through the tyre filter's sin^2 x / x^2.
#include <cmath>

namespace niwelak::internal::testing {

// GWM0 (b^(1-WE) - a^(1-WE)) / (1 - WE), and GWM0 ln(b / a) at WE = 1.
inline double powerLawIntegral(double we, double gwm0, double a, double b) {
  if (we == 1.0) return gwm0 * std::log(b / a);
  return gwm0 * (std::pow(b, 1.0 - we) - std::pow(a, 1.0 - we)) / (1.0 - we);
}

// The same times (sin(OMEGA SLA) / (OMEGA SLA))^2, SLA > 0: composite
// Simpson on `pieces` intervals of ln OMEGA.
inline double filteredPowerLawIntegral(double we, double gwm0, double sla, double a, double b, int pieces = 20000) {
  const auto f = [&](double u) {
    const double omega = std::exp(u), x = omega * sla;
    const double s = std::sin(x) / x;
    return gwm0 * std::pow(omega, 1.0 - we) * s * s;
  };
  const double lo = std::log(a), h = (std::log(b) - lo) / pieces;
  double sum = f(lo) + f(lo + pieces * h);
  for (int i = 1; i < pieces; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(lo + i * h);
  return sum * h / 3.0;
}

}  // namespace niwelak::internal::testing
