#include "library/analysis/periodogram.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace niwelak::internal {

Periodogram profilePeriodogram(std::span<const double> heights, double H) {
  const std::size_t N = heights.size();
  if (N < 2 || N % 2 != 0 || N > MAX_PERIODOGRAM_POINTS || !(H > 0.0)) {
    throw std::invalid_argument("periodogram needs an even number of heights and a positive step");
  }
  using L = long double;
  const L pi = std::numbers::pi_v<long double>;
  std::vector<L> cosine(N), sine(N);
  for (std::size_t m = 0; m < N; ++m) {
    const L angle = 2 * pi * static_cast<L>(m) / static_cast<L>(N);
    cosine[m] = std::cos(angle);
    sine[m] = std::sin(angle);
  }
  Periodogram p;
  const std::size_t lines = N / 2 + 1;
  p.DOMEGA = static_cast<double>(pi / (static_cast<L>(N / 2) * H));
  const L scale = static_cast<L>(p.DOMEGA) / 2;
  p.omega.resize(lines);
  p.amplitude.resize(lines);
  p.power.resize(lines);
  for (std::size_t k = 0; k < lines; ++k) {
    L re = 0, im = 0;
    std::size_t index = 0;
    for (std::size_t n = 0; n < N; ++n) {
      re += heights[n] * cosine[index];
      im -= heights[n] * sine[index];
      index += k;
      if (index >= N) index -= N;
    }
    const L amplitude = std::sqrt(re * re + im * im) / static_cast<L>(N);
    p.omega[k] = static_cast<double>(k) * p.DOMEGA;
    p.amplitude[k] = static_cast<double>(amplitude);
    p.power[k] = static_cast<double>(amplitude * amplitude / scale);
  }
  return p;
}

}  // namespace niwelak::internal
