#include "library/analysis/chi_square.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace niwelak::internal {
namespace {

constexpr double EPSILON = 1e-16;
constexpr int MAX_TERMS = 100000000;

// ln Gamma(a + 1) - (a ln a - a + ln(2 pi a) / 2): Stirling's series where
// it converges fast, the difference of the library's lgamma below.
double stirlingError(double a) {
  if (a >= 15.0) {
    const double a2 = a * a;
    return (1.0 / 12 - (1.0 / 360 - (1.0 / 1260 - 1.0 / (1680 * a2)) / a2) / a2) / a;
  }
  return std::lgamma(a + 1.0) - (a * std::log(a) - a + 0.5 * std::log(2 * std::numbers::pi * a));
}

// ln(x^a e^-x / Gamma(a + 1)), written as -a (t - 1 - ln t) with t = x / a
// so that the large terms a ln x, x and ln Gamma cancel exactly rather than
// in rounding, however large a is.
double logPrefactor(double a, double x) {
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  const double t = x / a, d = t - 1.0;
  const double phi = std::fabs(d) < 0.5 ? d - std::log1p(d) : d - std::log(t);
  return -a * phi - 0.5 * std::log(2 * std::numbers::pi * a) - stirlingError(a);
}

// P by its power series, for x < a + 1.
double seriesP(double a, double x) {
  double term = 1.0, sum = 1.0;
  for (int n = 1; n < MAX_TERMS; ++n) {
    term *= x / (a + n);
    sum += term;
    if (term < sum * EPSILON) break;
  }
  return std::exp(logPrefactor(a, x)) * sum;
}

// Q by its continued fraction (modified Lentz), for x >= a + 1.
double continuedFractionQ(double a, double x) {
  constexpr double TINY = 1e-300;
  double b = x + 1.0 - a, c = 1.0 / TINY, d = 1.0 / b, h = d;
  for (int n = 1; n < MAX_TERMS; ++n) {
    const double an = -n * (n - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < TINY) d = TINY;
    c = b + an / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < EPSILON) break;
  }
  // x^a e^-x / Gamma(a) is a times the prefactor.
  return std::exp(logPrefactor(a, x)) * a * h;
}

// A starting point for the quantile: the Wilson-Hilferty cube of a normal
// quantile, itself from the rational approximation 26.2.23 of Abramowitz
// and Stegun (error below 4.5e-4).
double normalQuantile(double p) {
  const double q = p < 0.5 ? p : 1.0 - p;
  const double t = std::sqrt(-2.0 * std::log(q));
  const double z = t - (2.515517 + t * (0.802853 + t * 0.010328)) / (1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308)));
  return p < 0.5 ? -z : z;
}

}  // namespace

double regularizedGammaP(double a, double x) {
  if (!(a > 0.0) || !(x >= 0.0)) throw std::invalid_argument("incomplete gamma needs a > 0 and x >= 0");
  if (x == 0.0) return 0.0;
  return x < a + 1.0 ? seriesP(a, x) : 1.0 - continuedFractionQ(a, x);
}

double regularizedGammaQ(double a, double x) {
  if (!(a > 0.0) || !(x >= 0.0)) throw std::invalid_argument("incomplete gamma needs a > 0 and x >= 0");
  if (x == 0.0) return 1.0;
  return x < a + 1.0 ? 1.0 - seriesP(a, x) : continuedFractionQ(a, x);
}

double chiSquareQuantile(double dof, double probability) {
  if (!(dof > 0.0) || !(probability > 0.0 && probability < 1.0)) {
    throw std::invalid_argument("chi-square quantile needs dof > 0 and 0 < probability < 1");
  }
  // Solve in v = ln(x / 2) with shape a = dof / 2, matching the logarithm
  // of the tail nearer the probability, so that neither end loses digits
  // and Newton's steps stay good far out in the tails, where the tail is
  // nearly a power of x.
  const double a = 0.5 * dof;
  const bool lower = probability <= 0.5;
  const double logTarget = std::log(lower ? probability : 1.0 - probability);
  // g(v) increases with v; g'(v) = a x^a e^-x / Gamma(a + 1) / tail.
  const auto step = [&](double v, double& slope) {
    const double y = std::exp(v);
    const double tail = lower ? regularizedGammaP(a, y) : regularizedGammaQ(a, y);
    slope = a * std::exp(logPrefactor(a, y)) / tail;
    return lower ? std::log(tail) - logTarget : logTarget - std::log(tail);
  };
  const double z = normalQuantile(probability), s = 1.0 / (9.0 * a);
  const double cube = 1.0 - s + z * std::sqrt(s);
  // Wilson-Hilferty, or for a lower tail beyond its reach the leading
  // term of the series, P ~ y^a / Gamma(a + 1).
  double v = cube > 0.1 ? std::log(a * cube * cube * cube) : (logTarget + std::lgamma(a + 1.0)) / a;
  double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 400; ++i) {
    double slope = 0.0;
    const double g = step(v, slope);
    if (g == 0.0) break;
    (g < 0.0 ? lo : hi) = v;
    double next = v - g / slope;
    if (!(next > lo && next < hi) || !std::isfinite(next)) {
      // Bisect once the root is bracketed, widen the bracket until it is.
      next = std::isfinite(lo) && std::isfinite(hi) ? 0.5 * (lo + hi) : (g < 0.0 ? v + 1.0 : v - 1.0);
    }
    const bool done = std::fabs(next - v) <= 1e-15 * std::max(1.0, std::fabs(v));
    v = next;
    if (done) break;
  }
  return 2.0 * std::exp(v);
}

}  // namespace niwelak::internal
