#pragma once
// Discrete Fourier coefficients of generated tracks, computed directly from
// the heights (independently of the transform the generator uses), and the
// road spectrum written out from its formula.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace niwelak::generate::testing {

// X_k = sum_n z_n exp(-2 pi i k n / N) at the bins `bins`.
class DirectDft {
 public:
  explicit DirectDft(std::size_t points) : cosines_(points), sines_(points) {
    for (std::size_t n = 0; n < points; ++n) {
      const double angle = 2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(points);
      cosines_[n] = std::cos(angle);
      sines_[n] = std::sin(angle);
    }
  }

  std::complex<double> at(std::span<const double> heights, std::size_t bin) const {
    const std::size_t n = cosines_.size();
    double re = 0.0;
    double im = 0.0;
    std::size_t phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
      re += heights[i] * cosines_[phase];
      im -= heights[i] * sines_[phase];
      phase += bin;
      if (phase >= n) phase -= n;
    }
    return {re, im};
  }

 private:
  std::vector<double> cosines_;
  std::vector<double> sines_;
};

// GWM0 (OMEGA / 1 rad/m)^-WE inside the open band, times the squared
// sin(x)/x of the tyre's moving average.
inline double classDensity(double omega, double we, double gwm0, double waveLow, double waveHigh, double sla) {
  const double twoPi = 2.0 * std::numbers::pi;
  if (omega <= twoPi / waveHigh || omega >= twoPi / waveLow) return 0.0;
  double f = 1.0;
  if (sla > 0.0) f = std::sin(omega * sla) / (omega * sla);
  return gwm0 * std::pow(omega, -we) * f * f;
}

// The integral of the class power law GWM0 OMEGA^-WE over [a, b] within
// the band, from its antiderivative, in extended precision so that narrow
// cells keep their digits.
inline double powerLawIntegral(double a, double b, double we, double gwm0, double waveLow, double waveHigh) {
  const long double twoPi = 2.0L * std::numbers::pi_v<long double>;
  const long double lo = std::max<long double>(a, twoPi / waveHigh), hi = std::min<long double>(b, twoPi / waveLow);
  if (!(hi > lo)) return 0.0;
  if (we == 1.0) return static_cast<double>(gwm0 * std::log(hi / lo));
  const long double e = 1.0L - we;
  return static_cast<double>(gwm0 * (std::pow(hi, e) - std::pow(lo, e)) / e);
}

// The same of the filtered spectrum by composite Simpson's rule on
// `pieces` intervals of its part within the band.
inline double filteredIntegral(double a, double b, double we, double gwm0, double waveLow, double waveHigh, double sla,
                               int pieces = 256) {
  const double twoPi = 2.0 * std::numbers::pi;
  const double lo = std::max(a, twoPi / waveHigh), hi = std::min(b, twoPi / waveLow);
  if (!(hi > lo)) return 0.0;
  const auto f = [&](double omega) {
    const double x = omega * sla;
    const double s = x == 0.0 ? 1.0 : std::sin(x) / x;
    return gwm0 * std::pow(omega, -we) * s * s;
  };
  const double h = (hi - lo) / pieces;
  double sum = f(lo) + f(hi);
  for (int i = 1; i < pieces; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(lo + i * h);
  return sum * h / 3.0;
}

// Cell k of N/2 lines at spacing dOmega: [0, 3/2 dOmega] for the first,
// [(k - 1/2) dOmega, (k + 1/2) dOmega] inside, and the half cell up to the
// Nyquist frequency for the last.
inline std::pair<double, double> cellOf(std::size_t k, std::size_t lines, double dOmega) {
  const double lo = k == 1 ? 0.0 : (static_cast<double>(k) - 0.5) * dOmega;
  const double hi = k == lines ? static_cast<double>(k) * dOmega : (static_cast<double>(k) + 0.5) * dOmega;
  return {lo, hi};
}

// The sample mean, and the sample covariance (over n - 1) of two series
// of one length.
inline double mean(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

inline double covariance(const std::vector<double>& a, const std::vector<double>& b) {
  const double ma = mean(a), mb = mean(b);
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += (a[i] - ma) * (b[i] - mb);
  return s / static_cast<double>(a.size() - 1);
}

}  // namespace niwelak::generate::testing
