#pragma once
// Discrete Fourier coefficients of generated tracks, computed directly from
// the heights (independently of the transform the generator uses), and the
// road spectrum written out from its formula.
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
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

}  // namespace niwelak::generate::testing
